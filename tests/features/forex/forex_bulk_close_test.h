/*
 * Declares the data-driven Qt Test slots for parsing bulk close answers.
 */
#pragma once
#include <QObject>

class ForexBulkCloseTest : public QObject {
  Q_OBJECT
 private slots:
  void parsesAnswer_data();
  void parsesAnswer();
};
