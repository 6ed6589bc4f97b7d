/*
 * Gives two Qt test classes one shared test program entry point.
 */
#include "features/forex/forex_calculations_test.h"
#include "features/forex/mt5_formatters_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(ForexCalculationsTest, Mt5FormattersTest)
