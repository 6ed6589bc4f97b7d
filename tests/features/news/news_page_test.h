/*
 * Declares the page's test slots. Qt Test calls cleanup after each test function and row;
 * searchBarPause, ageText and screens take their rows from the _data slots beside them.
 */
#pragma once
#include <QObject>

class NewsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void opensOnLatestAndPagesOnDemand();
  void tabsShowTheirLists();
  void searchPausesAndComesBack();
  void searchBarPause_data();
  void searchBarPause();
  void retryAfterAFailedSearchShowsTheTab();
  void bookmarkMarksTheCardAtOnce();
  void tappingACardOpensOnlyBrowsableAddresses();
  void cardFigures();
  void ageText_data();
  void ageText();
  void picturesRefusedOrTooLargeShowTheBrokenMark();
  void followsAThemeChangeWhileOpen();
  void screens_data();
  void screens();
};
