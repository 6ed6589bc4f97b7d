/*
 * Declares a Qt Test object whose private slots run one after another as test functions; the two
 * slots ending in _data only fill the rows that the slot of the same name is run with.
 */
#pragma once
#include <QObject>

class CandleSeriesTest : public QObject {
  Q_OBJECT
 private slots:
  void firstLoadOverLoopback();
  void liveTicksMergeOncePer32Ms();
  void olderPagePrependedAndCached();
  void failedFirstLoadShowsShortMessage();
  void message();
  void emptyAnswerIsNotCached();
  void mergeLiveTick_data();
  void mergeLiveTick();
  void longTermBuckets_data();
  void longTermBuckets();
  void monthlyBarOpensOnTheFirst();
  void newBarAtCapDropsOldest();
  void intervalSwitchDropsOlderPage();
  void olderPageTrimmedAtCap();
  void olderPageCrossingTheCapKeepsTheView();
  void olderPageKeepsTimeOrder();
  void disposeDropsAnswers();
};
