/*
 * Turns sign-in events into states: handle picks a coroutine by the type of the event, or answers
 * directly where there is nothing to await. The coroutines emit a loading state, await a use case
 * and then emit the outcome. Login and registration share signedIn for success and turn failures
 * into text through messageFor. The session check treats a failure as being signed out. The
 * handlers return no value, so callers learn the outcome from the state alone.
 */
#include "features/auth/presentation/auth_bloc.h"

namespace qv {

AuthBloc::AuthBloc(std::shared_ptr<LoginUseCase> login, std::shared_ptr<RegisterUseCase> registerUser,
                   std::shared_ptr<LogoutUseCase> logout, std::shared_ptr<GetCachedUserUseCase> getCachedUser,
                   std::shared_ptr<CheckAuthStatusUseCase> checkAuthStatus,
                   std::shared_ptr<ForgotPasswordUseCase> forgotPassword,
                   std::shared_ptr<ProfileFetcher> profileFetcher)
    : Bloc(AuthInitial{}),
      login_(std::move(login)),
      register_(std::move(registerUser)),
      logout_(std::move(logout)),
      getCachedUser_(std::move(getCachedUser)),
      checkAuthStatus_(std::move(checkAuthStatus)),
      forgotPassword_(std::move(forgotPassword)),
      profileFetcher_(std::move(profileFetcher)) {}

QString AuthBloc::messageFor(const Failure& failure) {
  // The failure's own message wins when it has one. A Server failure with the message "Disk full"
  // shows "Disk full"; with an empty message it shows "Server error occurred."
  const auto orDefault = [&](const QString& fallback) {
    return failure.message().isEmpty() ? fallback : failure.message();
  };
  // By the exact kind: an unauthorized failure does not take the text of its base.
  switch (failure.kind()) {
    case Failure::Kind::Network:
      return orDefault(QStringLiteral("Network error. Please check your internet connection."));
    case Failure::Kind::Server:
      return orDefault(QStringLiteral("Server error occurred."));
    case Failure::Kind::Auth:
      return orDefault(QStringLiteral("Authentication failed."));
    case Failure::Kind::Validation:
      return orDefault(QStringLiteral("Invalid input provided."));
    case Failure::Kind::Unauthorized:
      // Kinds that return a literal without orDefault show a fixed text, so a message carried by
      // such a failure is dropped here.
      return QStringLiteral("Unauthorized access. Please login again.");
    case Failure::Kind::Forbidden:
      return QStringLiteral("Access denied.");
    case Failure::Kind::NotFound:
      return QStringLiteral("Resource not found.");
    case Failure::Kind::Cache:
      return QStringLiteral("Local storage error occurred.");
    case Failure::Kind::Timeout:
      return QStringLiteral("Request timeout. Please try again.");
    case Failure::Kind::Connection:
      return orDefault(QStringLiteral("Cannot reach Quovana Dezivoz. Check your connection and try again."));
    case Failure::Kind::Unknown:
      // There is no default label, so a compiler that warns about unhandled enumerators can point
      // out a newly added kind.
      break;
  }
  return QStringLiteral("An unexpected error occurred.");
}

QCoro::Task<void> AuthBloc::handle(AuthEvent event) {
  if (std::holds_alternative<AuthCheckRequested>(event)) {
    co_await checkSession();
  } else if (auto* e = std::get_if<AuthLoginRequested>(&event)) {
    co_await login(std::move(*e));
  } else if (auto* e = std::get_if<AuthRegisterRequested>(&event)) {
    co_await registerUser(std::move(*e));
  } else if (auto* e = std::get_if<AuthForgotPasswordRequested>(&event)) {
    co_await forgotPassword(std::move(*e));
  } else if (std::holds_alternative<AuthLogoutRequested>(event)) {
    co_await logout();
  } else if (std::holds_alternative<AuthGoogleLoginRequested>(event)) {
    emitState(AuthError{kGoogleUnavailable});
  } else if (std::holds_alternative<AuthTwoFactorRequested>(event)) {
    // The loading state makes a repeated request visible: without it the second error would equal
    // the current state and not be emitted.
    emitState(AuthLoading{AuthLoadingPhase::login});
    emitState(AuthError{kTwoFactorUnavailable});
  } else if (auto* e = std::get_if<AuthUserUpdated>(&event)) {
    // The current state is checked first so that a late update cannot turn a signed-out state back
    // into a signed-in one.
    if (std::holds_alternative<AuthAuthenticated>(state())) emitState(AuthAuthenticated{std::move(e->user)});
  }
}

QCoro::Task<void> AuthBloc::checkSession() {
  emitState(AuthLoading{AuthLoadingPhase::sessionCheck});
  // Stored tokens and a readable user record only; nothing goes to the network.
  const Result<bool> hasSession = co_await checkAuthStatus_->call(NoParams{});
  // The first test catches a failed lookup, the second a lookup that succeeded but found no
  // session; both end signed out without an error text.
  if (!hasSession || !*hasSession) {
    emitState(AuthUnauthenticated{});
    co_return;
  }
  Result<std::optional<UserEntity>> user = co_await getCachedUser_->call(NoParams{});
  if (!user || !user->has_value()) {
    emitState(AuthUnauthenticated{});
    co_return;
  }
  // The first star opens the result and the second the optional; the check above has made sure
  // that both hold a value.
  emitState(AuthAuthenticated{std::move(**user)});
}

// The state is emitted before the fetch is requested, so listeners have been given the user by
// then. checkSession emits its state itself and does not come through here, so a restored session
// requests no fetch from this class.
void AuthBloc::signedIn(UserEntity user) {
  emitState(AuthAuthenticated{std::move(user)});
  // Only asks for the fetch; the profile state machine does the rest on its own.
  if (profileFetcher_) profileFetcher_->autoFetchProfile();
}

QCoro::Task<void> AuthBloc::login(AuthLoginRequested event) {
  emitState(AuthLoading{AuthLoadingPhase::login});
  // Arguments are named before the await: g++ 12 mishandles temporaries inside it.
  LoginParams params{event.email, event.password};
  Result<UserEntity> user = co_await login_->call(std::move(params));
  if (user) {
    signedIn(std::move(*user));
    co_return;
  }
  const Failure& failure = user.error();
  // The backend's second-factor demand is shown as it came.
  if (failure.is(Failure::Kind::Auth) && failure.message().contains(QLatin1String("2FA required"))) {
    // For the exact kind Auth, messageFor would return this same non-empty text; the branch
    // matters where is() also accepts a kind that has a fixed text.
    emitState(AuthError{failure.message()});
  } else {
    emitState(AuthError{messageFor(failure)});
  }
}

QCoro::Task<void> AuthBloc::registerUser(AuthRegisterRequested e) {
  emitState(AuthLoading{AuthLoadingPhase::registration});
  // Filled by position, so this list must follow the field order of RegisterParams.
  RegisterParams params{e.firstName, e.lastName, e.email, e.password, e.referralCode, e.countryCode, e.phone};
  Result<UserEntity> user = co_await register_->call(std::move(params));
  if (user) {
    signedIn(std::move(*user));
  } else {
    emitState(AuthError{messageFor(user.error())});
  }
}

QCoro::Task<void> AuthBloc::forgotPassword(AuthForgotPasswordRequested event) {
  emitState(AuthLoading{AuthLoadingPhase::forgotPassword});
  ForgotPasswordParams params{event.email};
  const Result<void> sent = co_await forgotPassword_->call(std::move(params));
  if (sent) {
    // The address was copied into params, so event still holds it after params has been moved
    // away.
    emitState(AuthForgotPasswordSent{event.email});
  } else {
    emitState(AuthError{messageFor(sent.error())});
  }
}

QCoro::Task<void> AuthBloc::logout() {
  emitState(AuthLoading{AuthLoadingPhase::logout});
  try {
    // The session store is cleared whatever the backend answers; the result is not shown.
    co_await logout_->call(NoParams{});
  } catch (...) {
    // A failed sign-out must not keep the user signed in.
  }
  // Standing after the try block, this is reached by both the normal and the throwing path.
  emitState(AuthUnauthenticated{});
}

}  // namespace qv
