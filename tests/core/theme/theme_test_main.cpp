/*
 * Builds one GUI test program from the five test classes named in the macro.
 */
#include "core/theme/components_test.h"
#include "core/theme/gallery_test.h"
#include "core/theme/pull_to_refresh_test.h"
#include "core/theme/theme_tokens_test.h"
#include "core/theme/toolkit_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(ThemeTokensTest, ComponentsTest, ToolkitTest, GalleryTest, PullToRefreshTest)
