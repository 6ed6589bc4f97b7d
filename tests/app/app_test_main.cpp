/*
 * Names the four test classes that run in one GUI test program.
 */
#include "app/app_images_test.h"
#include "app/app_startup_test.h"
#include "app/root_view_test.h"
#include "app/security_hand_over_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(AppStartupTest, RootViewTest, AppImagesTest, SecurityHandOverTest)
