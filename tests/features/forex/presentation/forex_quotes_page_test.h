#pragma once
#include <QObject>

class ForexQuotesPageTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void rowsFollowTheWatchlist();
  void pushedTickMovesPrices();
  void otherSymbolsAreIgnored();
  void burstRefreshesOncePerFrame();
  void rowTexts_data();
  void rowTexts();
  void withoutServicesShowsTheTitle();
  void screens_data();
  void screens();
};
