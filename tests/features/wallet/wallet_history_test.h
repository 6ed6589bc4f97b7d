#pragma once

#include <QObject>

// The exchange transaction history, over the loopback backend.
class WalletHistoryTest : public QObject {
  Q_OBJECT
 private slots:
  void pageShapesAndFigures();
  void rowsAndMetadata();
  void requestChecksAndMapping();
  void detailsAndSearch();
  void holderLoadsAndAppends();
  void holderRefreshesAndFails();
  void holderDetailsSearchAndFilter();
};
