#pragma once
// A statistic: a small tertiary label above a bold one-line value.

#include <QWidget>

namespace qv {

class ThemedLabel;

class QvStat : public QWidget {
  Q_OBJECT
 public:
  QvStat(const QString& label, const QString& value, double valueSize = 15, QWidget* parent = nullptr);

  void setValue(const QString& value);
  ThemedLabel* labelText() const { return label_; }
  ThemedLabel* valueText() const { return value_; }

 private:
  ThemedLabel* label_;
  ThemedLabel* value_;
};

}  // namespace qv
