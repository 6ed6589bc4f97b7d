/*
 * Hands AppUpdateServiceTest to the GUI variant of the test main macro.
 */
#include "core/services/app_update_service_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(AppUpdateServiceTest)
