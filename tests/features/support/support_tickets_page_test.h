/*
 * Declares a Qt Test class whose private slots are run as test cases in the order they stand here.
 * A slot ending in _data is not a test itself: it fills the table of rows for the slot of the same
 * name without that suffix, which then runs once per row.
 */
#pragma once

#include <QObject>

class SupportTicketsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void listsTheTicketsOfPageOne();
  void cardTexts_data();
  void cardTexts();
  void ageText_data();
  void ageText();
  void searchWaitsForThePauseAfterTheLastEdit();
  void clearingTheSearchSendsAtOnce();
  void filterSheetAnswers_data();
  void filterSheetAnswers();
  void filterFromTheSheetDropsTheSearch();
  void scrollingNearTheEndAsksForTheNextPage();
  void listViewsByState();
  void retryAfterAFailedFirstLoadLoadsWithoutFilters();
  void rowsOpenLiveChatOrTheThread();
  void creatingATicketClosesTheFormAndRefreshes();
  void creationFormChecksOnlyOnPress();
  void creationFormTags();
  void failedCreationKeepsTheForm();
  void backFromTheFormRefreshesNothing();
  void screens_data();
  void screens();
  void createFormKeepsItsColumn_data();
  void createFormKeepsItsColumn();
  void priorityDropDownShowsItsArrowAndColours_data();
  void priorityDropDownShowsItsArrowAndColours();
  void searchFieldKeepsItsLine_data();
  void searchFieldKeepsItsLine();
};
