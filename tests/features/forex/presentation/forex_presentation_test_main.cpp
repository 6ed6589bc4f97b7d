#include "features/forex/presentation/forex_modify_position_sheet_test.h"
#include "features/forex/presentation/forex_quotes_page_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(ForexModifyPositionSheetTest, ForexQuotesPageTest)
