/*
 * Runs the profile tab and edit profile page tests in one program.
 */
#include "features/profile/edit_profile_page_test.h"
#include "features/profile/profile_tab_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(ProfileTabRulesTest, ProfileTabModelTest, ProfileTabTest, EditProfilePageTest)
