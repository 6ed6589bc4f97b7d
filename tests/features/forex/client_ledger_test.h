/*
 * Declares the Qt Test slots for the client ledger rules; each _data slot supplies the rows of its
 * namesake.
 */
#pragma once
#include <QObject>

class ClientLedgerTest : public QObject {
  Q_OBJECT
 private slots:
  void visibility_data();
  void visibility();
  void classification_data();
  void classification();
  void amount_data();
  void amount();
  void filterKeepsOrder();
  void linkedRows_data();
  void linkedRows();
  void metadataReading_data();
  void metadataReading();
};
