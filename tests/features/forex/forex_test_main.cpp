/*
 * Gathers the forex test classes into one test program: the includes bring in their declarations,
 * and the macro from the shared test support receives their names.
 */
#include "features/forex/client_ledger_test.h"
#include "features/forex/forex_bulk_close_test.h"
#include "features/forex/forex_calculations_test.h"
#include "features/forex/forex_margin_alert_service_test.h"
#include "features/forex/forex_modify_position_form_test.h"
#include "features/forex/forex_price_hub_test.h"
#include "features/forex/forex_price_poll_test.h"
#include "features/forex/forex_records_test.h"
#include "features/forex/forex_service_test.h"
#include "features/forex/forex_session_sequence_test.h"
#include "features/forex/forex_session_test.h"
#include "features/forex/forex_session_tickets_test.h"
#include "features/forex/forex_socket_message_test.h"
#include "features/forex/forex_trade_eligibility_test.h"
#include "features/forex/forex_trading_test.h"
#include "features/forex/forex_web_socket_service_test.h"
#include "features/forex/mt5_formatters_test.h"
#include "features/forex/tick_sanity_rules_test.h"
#include "support/test_support.h"

// The macro's list and the includes are kept by hand. A new test class needs an entry in both:
// with the include alone it compiles but is not handed to the macro, and a name without its
// include does not compile.
QV_TEST_MAIN_CORE(ForexRecordsTest, ClientLedgerTest, ForexBulkCloseTest, ForexServiceTest, TickSanityRulesTest,
                  ForexSocketMessageTest, ForexWebSocketServiceTest, ForexPricePollTest, ForexCalculationsTest,
                  ForexTradeEligibilityTest, Mt5FormattersTest, ForexModifyPositionFormTest,
                  ForexMarginAlertServiceTest, ForexSessionTest, ForexSessionTicketsTest, ForexPriceHubTest,
                  ForexTradingTest, ForexSessionSequenceTest)
