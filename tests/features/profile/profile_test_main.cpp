#include "features/profile/profile_data_test.h"
#include "features/profile/profile_model_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(ProfileModelTest, ProfileDataTest, ProfileCacheTest)
