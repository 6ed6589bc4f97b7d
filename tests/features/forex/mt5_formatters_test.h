/*
 * Declares Qt Test slots checking trading text formatting; all but stamp take data rows.
 */
#pragma once
#include <QObject>

class Mt5FormattersTest : public QObject {
  Q_OBJECT
 private slots:
  void priceDigits_data();
  void priceDigits();
  void money_data();
  void money();
  void price_data();
  void price();
  void lots_data();
  void lots();
  void ticket_data();
  void ticket();
  void stamp();
};
