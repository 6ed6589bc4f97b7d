#pragma once
// The inline error: a full-width rounded box tinted with the error colour, an
// error icon and the message (plain text: it may come from the server).

#include <QWidget>

namespace qv {

class AuthLabel;

class AuthErrorBanner : public QWidget {
  Q_OBJECT
 public:
  explicit AuthErrorBanner(const QString& message = {}, QWidget* parent = nullptr);

  void setMessage(const QString& message);
  QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AuthLabel* message_;
};

}  // namespace qv
