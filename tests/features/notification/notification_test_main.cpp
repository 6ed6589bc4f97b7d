/*
 * Hands the five notification test classes to one QV_TEST_MAIN_CORE; a further class needs both
 * its include and a place in that list.
 */
#include "features/notification/global_notification_service_test.h"
#include "features/notification/notification_list_test.h"
#include "features/notification/notification_model_test.h"
#include "features/notification/notification_push_filter_test.h"
#include "features/notification/notification_socket_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(NotificationModelTest, NotificationPushFilterTest, NotificationSocketTest,
                  GlobalNotificationServiceTest, NotificationListTest)
