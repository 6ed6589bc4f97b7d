/*
 * Hands the three support page test classes to one macro for a shared program.
 */
#include "features/support/live_chat_page_test.h"
#include "features/support/support_tickets_page_test.h"
#include "features/support/ticket_detail_page_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(TicketDetailPageTest, LiveChatPageTest, SupportTicketsPageTest)
