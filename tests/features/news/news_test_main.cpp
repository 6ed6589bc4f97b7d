/*
 * Hands the five news test classes to one shared main macro, so they run as one program.
 */
#include "features/news/news_bloc_test.h"
#include "features/news/news_local_test.h"
#include "features/news/news_model_test.h"
#include "features/news/news_remote_test.h"
#include "features/news/news_repository_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(NewsModelTest, NewsRemoteTest, NewsLocalTest, NewsRepositoryTest, NewsBlocTest)
