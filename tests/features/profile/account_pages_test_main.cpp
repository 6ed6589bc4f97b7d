/*
 * Hands four account page test classes to one main macro, giving one executable.
 */
#include "features/profile/profile_menu_test.h"
#include "features/profile/security_page_test.h"
#include "features/profile/two_factor_wizard_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(TwoFactorWizardTest, SecurityPageTest, NotificationsPageTest, ProfileMenuTest)
