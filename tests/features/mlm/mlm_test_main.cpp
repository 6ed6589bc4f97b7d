/*
 * Hands two test classes to one shared test main macro.
 */
#include "features/mlm/mlm_records_test.h"
#include "features/mlm/mlm_state_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(MlmRecordsTest, MlmStateTest)
