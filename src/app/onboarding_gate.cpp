/*
 * Fills the signed-out window with one welcome page, laid out without margins and handed the given
 * sign-in state holder.
 */
#include "app/onboarding_gate.h"

#include <QVBoxLayout>

#include "features/auth/presentation/pages/welcome_page.h"

namespace qv {

OnboardingGate::OnboardingGate(std::shared_ptr<AuthBloc> authBloc, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  welcome_ = new WelcomePage(std::move(authBloc), this);
  column->addWidget(welcome_);
}

}  // namespace qv
