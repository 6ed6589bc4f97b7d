/*
 * Names the two staking test classes that one program runs.
 */
#include "features/staking/staking_data_test.h"
#include "features/staking/staking_holders_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(StakingDataTest, StakingHoldersTest)
