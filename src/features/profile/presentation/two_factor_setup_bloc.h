#pragma once
// Drives the two-factor setup wizard: asks the server for a new secret (with its
// QR code) for the chosen method, then verifies the code the user typed. Each
// opening of the wizard gets a new instance.

#include <memory>

#include "core/state/state_holder.h"
#include "features/profile/domain/usecases/generate_two_factor_secret_usecase.h"
#include "features/profile/domain/usecases/save_two_factor_setup_usecase.h"
#include "features/profile/domain/usecases/verify_two_factor_setup_usecase.h"
#include "features/profile/presentation/two_factor_setup_state.h"

namespace qv {

class TwoFactorSetupBloc : public Bloc<TwoFactorSetupEvent, TwoFactorSetupState> {
  Q_OBJECT
 public:
  static inline const QString kNoSecret = QStringLiteral("The server did not return a two-factor secret.");
  static inline const QString kSaveUnavailable = QStringLiteral("Saving the two-factor setup is not available.");

  TwoFactorSetupBloc(std::shared_ptr<GenerateTwoFactorSecretUseCase> generateSecret,
                     std::shared_ptr<VerifyTwoFactorSetupUseCase> verifySetup,
                     std::shared_ptr<SaveTwoFactorSetupUseCase> saveSetup);

 protected:
  QCoro::Task<void> handle(TwoFactorSetupEvent event) override;

 private:
  QCoro::Task<void> generateSecret(TwoFactorSecretGenerateRequested event);
  QCoro::Task<void> verifyCode(TwoFactorCodeVerifyRequested event);

  std::shared_ptr<GenerateTwoFactorSecretUseCase> generateSecret_;
  std::shared_ptr<VerifyTwoFactorSetupUseCase> verifySetup_;
  std::shared_ptr<SaveTwoFactorSetupUseCase> saveSetup_;
};

}  // namespace qv
