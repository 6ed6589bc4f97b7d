#pragma once

namespace qv {

// What the sign-in state machine asks of the profile side after a sign-in or a
// registration: the profile service implements it, so the authentication
// feature needs none of the profile feature's code.
class ProfileFetcher {
 public:
  // The cached profile while fresh, else a fetch; returns without waiting.
  virtual void autoFetchProfile() = 0;

 protected:
  ~ProfileFetcher() = default;
};

}  // namespace qv
