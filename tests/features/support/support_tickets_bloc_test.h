/*
 * Declares the slots Qt Test runs for the ticket list's paging, filtering and creation and for the
 * form's rules; a slot ending in _data supplies the rows for which the slot of the same name is
 * repeated.
 */
#pragma once

#include <QObject>

class SupportTicketsBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void fullPageThenEmptyPageReachesTheEnd();
  void loadMoreOnlyWhileLoadedAndNotAtTheEnd_data();
  void loadMoreOnlyWhileLoadedAndNotAtTheEnd();
  void failuresKeepTheTicketsShownBefore();
  void refreshReloadsPageOneWithTheListsFilters();
  void filterReplacesSearchStatusAndPriority_data();
  void filterReplacesSearchStatusAndPriority();
  void createAnnouncesTheTicketThenReloadsWithoutFilters();
  void failedCreateGivesAnErrorWithoutTickets();
  void pageAskedTwiceBeforeItsAnswerIsAppendedOnce();
  void lateAnswerForAnEarlierListChangesNothing();
  void createTicketFormRules_data();
  void createTicketFormRules();
  void tagRules();
};
