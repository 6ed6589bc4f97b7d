/*
 * Runs both web view test classes from a single GUI test executable.
 */
#include "core/widgets/platform_web_view_test.h"
#include "core/widgets/web_view_url_policy_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(WebViewUrlPolicyTest, PlatformWebViewTest)
