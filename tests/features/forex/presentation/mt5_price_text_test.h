#pragma once
#include <QObject>

class Mt5PriceTextTest : public QObject {
  Q_OBJECT
 private slots:
  void cuts_data();
  void cuts();
  void noPriceIsTheDash_data();
  void noPriceIsTheDash();
  void digitsAreClamped();
  void widgetFollowsItsInputs();
};
