#include "features/support/support_data_test.h"
#include "features/support/support_records_test.h"
#include "features/support/support_socket_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(SupportRecordsTest, SupportDataTest, SupportSocketTest)
