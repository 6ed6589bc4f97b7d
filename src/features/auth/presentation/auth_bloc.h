#pragma once
// The one sign-in state machine of the app. The root view checks the stored
// session with it at start; the sign-in, registration and reset pages, the
// profile tab's sign-out and the home shell's forced sign-out send it events.
// Every handler starts at once, and an equal state is not emitted twice.

#include <memory>

#include "core/state/state_holder.h"
#include "features/auth/domain/profile_fetcher.h"
#include "features/auth/domain/usecases/check_auth_status_usecase.h"
#include "features/auth/domain/usecases/forgot_password_usecase.h"
#include "features/auth/domain/usecases/get_cached_user_usecase.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/register_usecase.h"
#include "features/auth/presentation/auth_event.h"
#include "features/auth/presentation/auth_state.h"

namespace qv {

class AuthBloc : public Bloc<AuthEvent, AuthState> {
  Q_OBJECT
 public:
  static inline const QString kGoogleUnavailable =
      QStringLiteral("Google sign-in is unavailable on this desktop platform.");
  static inline const QString kTwoFactorUnavailable = QStringLiteral("2FA verification not implemented yet");

  AuthBloc(std::shared_ptr<LoginUseCase> login, std::shared_ptr<RegisterUseCase> registerUser,
           std::shared_ptr<LogoutUseCase> logout, std::shared_ptr<GetCachedUserUseCase> getCachedUser,
           std::shared_ptr<CheckAuthStatusUseCase> checkAuthStatus,
           std::shared_ptr<ForgotPasswordUseCase> forgotPassword, std::shared_ptr<ProfileFetcher> profileFetcher);

  // The text shown for a failure, chosen by its exact kind.
  static QString messageFor(const Failure& failure);

 protected:
  QCoro::Task<void> handle(AuthEvent event) override;

 private:
  QCoro::Task<void> checkSession();
  QCoro::Task<void> login(AuthLoginRequested event);
  QCoro::Task<void> registerUser(AuthRegisterRequested event);
  QCoro::Task<void> forgotPassword(AuthForgotPasswordRequested event);
  QCoro::Task<void> logout();
  void signedIn(UserEntity user);

  std::shared_ptr<LoginUseCase> login_;
  std::shared_ptr<RegisterUseCase> register_;
  std::shared_ptr<LogoutUseCase> logout_;
  std::shared_ptr<GetCachedUserUseCase> getCachedUser_;
  std::shared_ptr<CheckAuthStatusUseCase> checkAuthStatus_;
  std::shared_ptr<ForgotPasswordUseCase> forgotPassword_;
  std::shared_ptr<ProfileFetcher> profileFetcher_;
};

}  // namespace qv
