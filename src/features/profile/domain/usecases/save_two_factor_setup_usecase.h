#pragma once

namespace qv {

// Saving a verified two-factor setup has no endpoint yet; the key exists so the
// setup flow can be wired to it once it does.
class SaveTwoFactorSetupUseCase {};

}  // namespace qv
