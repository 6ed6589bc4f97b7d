/*
 * Provides the entry point of one test program by handing five test classes to the shared core
 * test main macro.
 */
#include "support/test_support.h"
#include "tools/sim_backend/sim_backend_socket_test.h"
#include "tools/sim_backend/simulated_exchange_test.h"
#include "tools/sim_backend/simulated_kyc_test.h"
#include "tools/sim_backend/simulated_support_test.h"
#include "tools/sim_backend/simulated_users_test.h"

QV_TEST_MAIN_CORE(SimulatedExchangeTest, SimulatedUsersTest, SimulatedKycTest, SimBackendSocketTest,
                  SimulatedSupportTest)
