#pragma once
// The strength bar under the registration password: five rounded segments, the
// first score-many in the score's colour, and the score's label below. Nothing
// is shown for score 0 (an empty password).

#include <QWidget>

namespace qv {

class AuthLabel;

class PasswordStrengthBar : public QWidget {
  Q_OBJECT
 public:
  explicit PasswordStrengthBar(QWidget* parent = nullptr);

  void setPassword(const QString& password);
  int score() const { return score_; }
  QString label() const;

  static QString labelFor(int score);
  static QColor colourFor(int score);

 private:
  int score_ = 0;
  QWidget* segments_;
  AuthLabel* label_;
};

}  // namespace qv
