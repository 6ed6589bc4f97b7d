#pragma once
// The eye button at the end of a password field: a closed eye while the text is
// hidden, an open eye while it is shown. Toggles the field's echo mode.

#include <QAbstractButton>

class QLineEdit;

namespace qv {

class PasswordVisibilityButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PasswordVisibilityButton(QLineEdit* field, QWidget* parent = nullptr);

  bool isTextHidden() const;
  QSize sizeHint() const override { return QSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* field_;
};

}  // namespace qv
