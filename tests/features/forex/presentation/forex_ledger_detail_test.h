/*
 * Declares a Qt Test class: the runner calls its private slots, and each _data slot supplies the
 * rows for its namesake.
 */
#pragma once
#include <QObject>

class ForexLedgerDetailTest : public QObject {
  Q_OBJECT
 private slots:
  void rows_data();
  void rows();
  void accountDecidesTheFundingButtons_data();
  void accountDecidesTheFundingButtons();
  void equityBreakdown();
  void referenceRowCopies_data();
  void referenceRowCopies();
  void buttonsPushTheirPages();
};
