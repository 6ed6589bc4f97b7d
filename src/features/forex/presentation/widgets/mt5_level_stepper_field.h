#pragma once
// One price level of the modify-position sheet: a label line with an accent bar
// and a "Clear" link, then minus, the level text and plus on a row underlined in
// the accent colour, and room for an error under it. It holds no rules: the
// sheet decides what minus, plus and "Clear" do.

#include <QWidget>
#include <optional>

class QAbstractButton;
class QLineEdit;

namespace qv {

class ThemedLabel;

class Mt5LevelStepperField : public QWidget {
  Q_OBJECT
 public:
  Mt5LevelStepperField(const QString& label, const QColor& accent, const QString& hint, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString text() const;
  void setText(const QString& text);
  QAbstractButton* minusButton() const { return minus_; }
  QAbstractButton* plusButton() const { return plus_; }
  ThemedLabel* clearLink() const { return clear_; }
  ThemedLabel* errorLabel() const { return error_; }

  // Shows "Clear" when the text is not blank; the sheet calls it after a step or a
  // clear, not while the user types.
  void redraw();
  // The error under the field; none hides it (its line stays reserved so the sheet
  // keeps its height).
  void setError(const std::optional<QString>& error);
  std::optional<QString> error() const;

 signals:
  void minusClicked();
  void plusClicked();
  void clearClicked();

 private:
  QColor accent_;
  QLineEdit* edit_;
  QAbstractButton* minus_;
  QAbstractButton* plus_;
  ThemedLabel* clear_;
  ThemedLabel* error_;
};

}  // namespace qv
