/*
 * Hands three test classes to one shared main macro.
 */
#include "features/kyc/kyc_dashboard_page_test.h"
#include "features/kyc/kyc_level_page_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(KycLevelPageTest, KycDashboardPageTest, KycApplicationDetailTest)
