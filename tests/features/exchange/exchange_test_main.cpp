/*
 * Gathers the exchange test classes into one test program. A new class needs both its header here
 * and its name in the macro's list below.
 */
#include "features/exchange/exchange_chart_holders_test.h"
#include "features/exchange/exchange_chart_test.h"
#include "features/exchange/exchange_futures_holders_test.h"
#include "features/exchange/exchange_futures_test.h"
#include "features/exchange/exchange_market_list_test.h"
#include "features/exchange/exchange_records_test.h"
#include "features/exchange/exchange_services_test.h"
#include "features/exchange/exchange_socket_test.h"
#include "features/exchange/exchange_spot_trading_test.h"
#include "features/exchange/exchange_start_up_test.h"
#include "features/exchange/exchange_trading_panels_test.h"
#include "support/test_support.h"

// ExchangeDashboardTest has no include named after it; its declaration arrives through one of the
// headers above, so removing an include that looks unrelated can break this line.
QV_TEST_MAIN_CORE(ExchangeRecordsTest, ExchangeSocketTest, ExchangeServicesTest, ExchangeStartUpTest,
                  ExchangeMarketListTest, ExchangeDashboardTest, ExchangeChartTest, ExchangeSpotTradingTest,
                  ExchangeTradingPanelsTest, ExchangeChartHoldersTest, ExchangeFuturesTest, ExchangeFuturesHoldersTest)
