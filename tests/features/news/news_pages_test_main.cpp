/*
 * Makes NewsPageTest a test program with a GUI application.
 */
#include "features/news/news_page_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(NewsPageTest)
