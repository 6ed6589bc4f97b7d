/*
 * Gathers the forex presentation test classes into one test program by including their headers and
 * naming them in a single main macro.
 */
#include "features/forex/presentation/deposit_status_polls_test.h"
#include "features/forex/presentation/forex_deposit_test.h"
#include "features/forex/presentation/forex_history_model_test.h"
#include "features/forex/presentation/forex_ledger_detail_test.h"
#include "features/forex/presentation/forex_modify_position_sheet_test.h"
#include "features/forex/presentation/forex_quotes_page_test.h"
#include "features/forex/presentation/forex_trade_actions_test.h"
#include "features/forex/presentation/forex_trade_book_test.h"
#include "features/forex/presentation/forex_wallet_test.h"
#include "features/forex/presentation/forex_withdraw_test.h"
#include "features/forex/presentation/mt5_live_funding_tracker_test.h"
#include "features/forex/presentation/mt5_order_ticket_test.h"
#include "features/forex/presentation/mt5_price_text_test.h"
#include "features/forex/presentation/mt5_trade_rows_test.h"
#include "features/forex/presentation/payment_web_view_test.h"
#include "features/forex/presentation/terminal_fixture_test.h"
#include "features/forex/presentation/terminal_gallery_test.h"
#include "support/test_support.h"

// A class has to be both included above and named here: with the include alone it compiles, but
// this list does not run its slots. Classes that share a process also share singletons such as
// AppThemeHost, so a test that changes the theme has to restore it for those that follow.
QV_TEST_MAIN_TERMINAL(ForexModifyPositionSheetTest, ForexQuotesPageTest, Mt5OrderTicketTest, Mt5PriceTextTest,
                      Mt5TradeRowsTest, TerminalGalleryTest, TerminalFixtureTest, Mt5LiveFundingTrackerTest,
                      ForexTradeBookTest, PaymentWebViewTest, DepositStatusPollsTest, ForexDepositTest,
                      ForexTradeActionsTest, ForexWithdrawTest, ForexWalletTest, ForexHistoryModelTest,
                      ForexLedgerDetailTest)
