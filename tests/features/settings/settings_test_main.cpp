/*
 * Names three test classes for one GUI test program's main macro.
 */
#include "features/settings/maintenance_test.h"
#include "features/settings/settings_bloc_test.h"
#include "features/settings/settings_data_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(SettingsDataTest, SettingsBlocTest, MaintenanceTest)
