/*
 * Hands the three store test classes to one shared test main.
 */
#include "features/store/store_data_test.h"
#include "features/store/store_records_test.h"
#include "features/store/store_state_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(StoreRecordsTest, StoreDataTest, StoreStateTest)
