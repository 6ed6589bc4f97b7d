#pragma once
// The user's favourite markets in the preferences store. No operation yet: nothing
// in the client stores favourites.

#include <memory>

namespace qv {
class PreferencesStore;
}

namespace qv::exchange {

class FavoritesService {
 public:
  explicit FavoritesService(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}

 private:
  std::shared_ptr<PreferencesStore> store_;
};

}  // namespace qv::exchange
