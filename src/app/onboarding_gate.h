#pragma once

#include <QWidget>
#include <memory>

namespace qv {

class AuthBloc;
class WelcomePage;

// The signed-out entry of the window: the welcome screen, whose sign-in and
// registration pages go on the window's page stack with the same state holder.
class OnboardingGate : public QWidget {
  Q_OBJECT
 public:
  explicit OnboardingGate(std::shared_ptr<AuthBloc> authBloc, QWidget* parent = nullptr);
  WelcomePage* welcomePage() const { return welcome_; }

 private:
  WelcomePage* welcome_;
};

}  // namespace qv
