/*
 * Builds one executable that runs the three ICO test classes.
 */
#include "features/ico/creator_test.h"
#include "features/ico/ico_data_test.h"
#include "features/ico/ico_records_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(IcoRecordsTest, CreatorTest, IcoDataTest)
