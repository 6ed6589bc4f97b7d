/*
 * Builds the remote data source, repository, cache, bloc and service for a test and gives it one
 * call that sends an event and returns the resulting states as strings. A test scripts
 * `backend.server` first, then calls run() and compares the list.
 */
#pragma once
// The profile layers over one loopback backend, up to the state holders, for the
// tests of the profile state holders. The cache runs on the backend's manual clock.

#include <memory>

#include "core/storage/in_memory_secure_store.h"
#include "features/auth/backend_fixture.h"
#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "support/state_recorder.h"

namespace qv::test {

inline const QString kProfilePath = QStringLiteral("/api/user/profile");

// "Loaded(<id>, cache|network)", "Refreshing(<id>|none)", "Error(<message>)" and the bare state names.
inline QString describeProfile(const ProfileState& s) {
  if (auto* l = std::get_if<ProfileLoaded>(&s)) {
    return QStringLiteral("Loaded(%1, %2)").arg(l->profile.id, l->fromCache ? "cache" : "network");
  }
  if (auto* r = std::get_if<ProfileRefreshing>(&s)) {
    return QStringLiteral("Refreshing(%1)").arg(r->profile ? r->profile->id : QStringLiteral("none"));
  }
  if (auto* e = std::get_if<ProfileError>(&s)) return "Error(" + e->message + ")";
  // Indexed by the variant's alternative, with blanks for those handled above, so the list has to
  // follow the order of ProfileState.
  static const QStringList names = {"Initial", "Loading", "", "", "Updating", "UpdateSuccess", "", "CacheCleared"};
  return names.at(int(s.index()));
}

struct ProfileStack {
  ProfileStack() {
    // Stored before the bloc exists, so the token is there for the first request.
    secureValues().insert("access_token", "t");
    bloc = makeStateHolder<ProfileBloc>(std::make_shared<GetProfileUseCase>(repository),
                                        std::make_shared<UpdateProfileUseCase>(repository),
                                        std::make_shared<ToggleTwoFactorUseCase>(repository), cache, backend.clock);
    service->initialize(bloc);
    recorder.emplace(*bloc, describeProfile);
  }
  QStringList run(ProfileEvent event) {
    bloc->add(std::move(event));
    recorder->waitIdle();
    return recorder->take();
  }
  // The cast is unchecked and holds as long as the fixture's secure store is an
  // InMemorySecureStore.
  QHash<QString, QString>& secureValues() { return static_cast<InMemorySecureStore&>(*backend.secure).values(); }
  int fetches() const {
    const auto all = backend.server.requestsTo(kProfilePath);
    // Updates are PUT to the same path, so requests are told apart by method.
    return int(std::count_if(all.begin(), all.end(), [](const auto& r) { return r.method == "GET"; }));
  }

  // The backend has to be declared first: the repository and the cache are initialised from its
  // client, store and clock. The recorder is optional because its bloc is not made until the
  // constructor body runs.
  BackendFixture backend;
  std::shared_ptr<ProfileRepositoryImpl> repository = std::make_shared<ProfileRepositoryImpl>(
      std::make_shared<ProfileRemoteDataSourceImpl>(backend.api, backend.clock));
  std::shared_ptr<ProfileCacheManager> cache = std::make_shared<ProfileCacheManager>(backend.secure, backend.clock);
  std::shared_ptr<ProfileService> service = std::make_shared<ProfileService>();
  std::shared_ptr<ProfileBloc> bloc;
  std::optional<StateRecorder<ProfileBloc>> recorder;
};

}  // namespace qv::test
