#pragma once

namespace qv {

// Google sign-in does not exist on the desktop; the key is registered so the
// sign-in state holder can be built the same way on every platform.
class LoginWithGoogleUseCase {};

}  // namespace qv
