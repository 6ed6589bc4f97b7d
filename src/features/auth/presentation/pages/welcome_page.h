#pragma once
// The first screen when nobody is signed in: the hero image, the welcome text and
// a switch between "Sign up" and "Sign in". Wide (at least 900 px): image and text
// side by side (11 to 9); narrow: the image over the top 62%, the text below.

#include <QWidget>
#include <memory>

class QPushButton;

namespace qv {

class AuthBloc;

class WelcomePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideBreakpoint = 900;

  explicit WelcomePage(QWidget* parent = nullptr);
  // Opens the registration and sign-in pages above itself, handing them `bloc`.
  explicit WelcomePage(std::shared_ptr<AuthBloc> bloc, QWidget* parent = nullptr);

  bool isWide() const { return wide_; }
  QPushButton* signUpButton() const { return signUp_; }
  QPushButton* signInButton() const { return signIn_; }
  QWidget* heroImage() const { return hero_; }

 signals:
  void signUpRequested();
  void signInRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLayout();
  void open(QWidget* page);

  std::shared_ptr<AuthBloc> bloc_;
  QWidget* hero_;
  QWidget* text_;
  QWidget* switchGap_;
  QWidget* switchStretch_;
  QPushButton* signUp_;
  QPushButton* signIn_;
  bool wide_ = false;
};

}  // namespace qv
