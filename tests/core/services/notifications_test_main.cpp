/*
 * Runs both notification test classes from one test program.
 */
#include "core/services/notification_service_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(NotificationServiceTest, DbusNotificationTest)
