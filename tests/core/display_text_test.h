/*
 * Declares the table-driven tests for symbol titles, status labels and money texts.
 */
#pragma once
#include <QObject>

class DisplayTextTest : public QObject {
  Q_OBJECT
 private slots:
  void symbolWithName_data();
  void symbolWithName();
  void statusLabels_data();
  void statusLabels();
  void moneyForms_data();
  void moneyForms();
};
