#include "features/profile/presentation/two_factor_setup_bloc.h"

namespace qv {

TwoFactorSetupBloc::TwoFactorSetupBloc(std::shared_ptr<GenerateTwoFactorSecretUseCase> generateSecret,
                                       std::shared_ptr<VerifyTwoFactorSetupUseCase> verifySetup,
                                       std::shared_ptr<SaveTwoFactorSetupUseCase> saveSetup)
    : Bloc(TwoFactorSetupInitial{}),
      generateSecret_(std::move(generateSecret)),
      verifySetup_(std::move(verifySetup)),
      saveSetup_(std::move(saveSetup)) {}

QCoro::Task<void> TwoFactorSetupBloc::handle(TwoFactorSetupEvent event) {
  if (auto* e = std::get_if<TwoFactorSecretGenerateRequested>(&event)) {
    co_await generateSecret(std::move(*e));
  } else if (auto* e = std::get_if<TwoFactorCodeVerifyRequested>(&event)) {
    co_await verifyCode(std::move(*e));
  } else if (std::holds_alternative<TwoFactorSetupSaveRequested>(event)) {
    // Verification already switches two-factor sign-in on at the server, and no
    // operation stores anything beyond it: say so rather than stay "saving".
    emitState(TwoFactorSetupSaving{});
    emitState(TwoFactorSetupError{kSaveUnavailable});
  } else if (std::holds_alternative<TwoFactorSetupResetRequested>(event)) {
    emitState(TwoFactorSetupInitial{});
  }
  // TwoFactorMethodSelected: the wizard keeps its own choice; no state carries it.
}

QCoro::Task<void> TwoFactorSetupBloc::generateSecret(TwoFactorSecretGenerateRequested event) {
  emitState(TwoFactorSecretGenerating{});
  // Arguments are named before the await: g++ 12 mishandles temporaries inside it.
  GenerateTwoFactorSecretParams params{event.method, event.phoneNumber};
  Result<TwoFactorSecretAnswer> answer = co_await generateSecret_->call(std::move(params));
  if (!answer) {
    emitState(TwoFactorSetupError{answer.error().message()});
    co_return;
  }
  const std::optional<QString> secret = json::stringOrNull(json::find(answer->data, "secret"));
  if (!secret) {
    emitState(TwoFactorSetupError{kNoSecret});
    co_return;
  }
  emitState(TwoFactorSecretGenerated{event.method, *secret, json::stringOrNull(json::find(answer->data, "qrCode")),
                                     event.phoneNumber});
}

QCoro::Task<void> TwoFactorSetupBloc::verifyCode(TwoFactorCodeVerifyRequested event) {
  emitState(TwoFactorCodeVerifying{});
  // Uses only the event's fields, so a new code can follow an error.
  VerifyTwoFactorSetupParams params{event.method, event.secret, event.code};
  const Result<void> verified = co_await verifySetup_->call(std::move(params));
  if (verified) {
    emitState(TwoFactorCodeVerified{event.method, event.secret});
  } else {
    emitState(TwoFactorSetupError{verified.error().message()});
  }
}

}  // namespace qv
