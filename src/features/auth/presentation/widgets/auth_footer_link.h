#pragma once
// A centred text button: a grey question followed by a bold dark link text;
// pressing anywhere on it runs the action.

#include <QAbstractButton>

namespace qv {

class AuthFooterLink : public QAbstractButton {
  Q_OBJECT
 public:
  AuthFooterLink(const QString& question, const QString& link, QWidget* parent = nullptr);

  QString question() const { return question_; }
  QString link() const { return link_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont questionFont() const;
  QFont linkFont() const;

  QString question_, link_;
};

}  // namespace qv
