/*
 * Hands seven home test classes to one test program; a new class needs both its header here and
 * its name in the list.
 */
#include "features/home/chart_tab_test.h"
#include "features/home/history_tab_test.h"
#include "features/home/home_page_test.h"
#include "features/home/home_rules_test.h"
#include "features/home/quotes_tab_test.h"
#include "features/home/trade_pill_test.h"
#include "features/home/trade_tab_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(HomeRulesTest, TradePillTest, HomePageTest, QuotesTabTest, TradeTabTest, ChartTabTest,
                      HistoryTabTest)
