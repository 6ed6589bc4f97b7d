/*
 * Builds one test program from the seven profile test classes named in the macro, whose
 * declarations come from the five feature headers included here.
 */
#include "features/profile/profile_bloc_test.h"
#include "features/profile/profile_data_test.h"
#include "features/profile/profile_model_test.h"
#include "features/profile/profile_service_test.h"
#include "features/profile/profile_settings_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(ProfileModelTest, ProfileDataTest, ProfileCacheTest, ProfileBlocTest, ProfileServiceTest,
                  TwoFactorSetupBlocTest, NotificationSettingsCubitTest)
