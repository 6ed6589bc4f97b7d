/*
 * Lists the test classes that make up the authentication test program; a class has to be named in
 * the macro, as including its header alone does not run it.
 */
#include "features/auth/auth_bloc_test.h"
#include "features/auth/auth_flow_test.h"
#include "features/auth/auth_form_rules_test.h"
#include "features/auth/auth_local_data_source_test.h"
#include "features/auth/auth_repository_test.h"
#include "features/auth/auth_screens_test.h"
#include "features/auth/user_model_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_GUI(AuthLocalDataSourceTest, UserModelTest, TokenClaimsTest, AuthRepositoryTest, AuthRegistrationTest,
                 AuthFormRulesTest, AuthScreensTest, AuthBlocTest, AuthFlowTest)
