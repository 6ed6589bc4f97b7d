/*
 * Runs the three blog test classes from one test program.
 */
#include "features/blog/blog_bloc_test.h"
#include "features/blog/blog_data_test.h"
#include "features/blog/blog_records_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(BlogRecordsTest, BlogDataTest, BlogBlocTest)
