/*
 * Gathers five KYC test classes into one test program through a shared main macro.
 */
#include "features/kyc/kyc_dashboard_logic_test.h"
#include "features/kyc/kyc_data_test.h"
#include "features/kyc/kyc_level_form_test.h"
#include "features/kyc/kyc_records_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(KycRecordsTest, KycDataTest, KycLevelFormTest, KycDashboardLogicTest, KycBlocTest)
