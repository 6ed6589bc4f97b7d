/*
 * Hands the chart page's test class to the shared main macro.
 */
#include "features/forex/presentation/forex_chart_page_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(ForexChartPageTest)
