/*
 * Hands the support test classes to one shared main. A new class needs both its header and its
 * name in the list below to run.
 */
#include "features/support/chat_format_test.h"
#include "features/support/live_chat_bloc_test.h"
#include "features/support/support_data_test.h"
#include "features/support/support_records_test.h"
#include "features/support/support_socket_test.h"
#include "features/support/support_tickets_bloc_test.h"
#include "features/support/ticket_detail_bloc_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(SupportRecordsTest, SupportDataTest, SupportSocketTest, TicketDetailBlocTest, ChatFormatTest,
                  LiveChatBlocTest, SupportTicketsBlocTest)
