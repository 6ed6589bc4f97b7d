#pragma once
// A profit-and-loss amount: "+" above zero, two decimals, green up, red down,
// secondary text at zero or for a value that is not a number.

#include "core/widgets/themed_label.h"

namespace qv {

class QvPnlText : public ThemedLabel {
  Q_OBJECT
 public:
  explicit QvPnlText(double amount, QString prefix = {}, QString suffix = {}, double size = 13,
                     QWidget* parent = nullptr);

  void setAmount(double amount);
  double amount() const { return amount_; }

  // The shown text: sign + prefix + amount with two decimals + suffix.
  static QString format(double amount, const QString& prefix = {}, const QString& suffix = {});

 private:
  double amount_;
  QString prefix_;
  QString suffix_;
};

}  // namespace qv
