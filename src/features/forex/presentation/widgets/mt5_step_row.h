#pragma once
// A price input between a blue minus and a blue plus, underlined in an accent
// colour: the stepping row shared by the modify sheet's level fields and the
// order ticket's fields. It holds no rules: its owner decides what a step does.

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace qv {

class Mt5StepRow : public QWidget {
  Q_OBJECT
 public:
  struct Underline {
    qreal width = 1.5;
    qreal opacity = 1.0;
  };

  Mt5StepRow(const QColor& accent, const QString& hint, Underline underline, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QAbstractButton* minusButton() const { return minus_; }
  QAbstractButton* plusButton() const { return plus_; }
  QColor underlineColor() const;
  qreal underlineWidth() const { return underline_.width; }

 signals:
  void minusClicked();
  void plusClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyPlaceholderColour();

  QColor accent_;
  Underline underline_;
  QLineEdit* edit_;
  QAbstractButton* minus_;
  QAbstractButton* plus_;
};

}  // namespace qv
