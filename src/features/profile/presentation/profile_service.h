#pragma once
// The single holder of the current profile for the whole run. It mirrors the
// profile state holder: every loaded profile becomes current and is published
// on profileStream, which the notification feed follows to open and close the
// user's notification socket. It is also where the app asks for a profile fetch,
// refresh, reset or cache clear, and it works out the account's security score.

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "features/auth/domain/entities/author_entity.h"
#include "features/auth/domain/profile_fetcher.h"
#include "features/profile/domain/entities/profile_entity.h"

namespace qv {

class ProfileBloc;

class ProfileService : public QObject, public ProfileFetcher {
  Q_OBJECT
 public:
  // Looks up the signed-in user's blog author record; none when there is none.
  using AuthorLookup = std::function<QCoro::Task<std::optional<AuthorEntity>>()>;

  // The process-wide instance, made on first use and kept until the app ends.
  static std::shared_ptr<ProfileService> instance();

  // A service of its own (tests; the app uses instance()).
  ProfileService() = default;

  // Binds the state holder and the author lookup (none unbinds an earlier one)
  // and subscribes one more listener to the holder's states: called twice with
  // the same holder, every loaded profile is published twice.
  void initialize(std::shared_ptr<ProfileBloc> bloc, AuthorLookup authorLookup = {});

  // The last published profile.
  const std::optional<ProfileEntity>& currentProfile() const { return current_; }

  // The cached profile while fresh, else a fetch; then the author lookup, without waiting.
  void autoFetchProfile() override;
  void refreshProfile();
  // Forgets the profile (publishing none), then resets the state holder.
  void reset();
  // Clears the state holder's cache, then forgets the profile (publishing none).
  void clearCache();

  // 0 without a profile; otherwise 30 (60 with two-factor on), +20 for a verified
  // e-mail, +20 for a phone number (hasPhoneNumber).
  int securityScore() const;
  // True when the profile's phone holds more than white space.
  static bool hasPhoneNumber(const ProfileEntity& profile);
  QString getSecurityScoreText() const;
  QString getSecurityScoreColor() const;
  QString getSecurityScoreProgressColor() const;

 signals:
  // Every published profile, or none when the profile was reset or cleared.
  void profileStream(const std::optional<qv::ProfileEntity>& profile);

 private:
  void publish(std::optional<ProfileEntity> profile);
  QCoro::Task<void> lookUpAuthor(AuthorLookup lookup);

  std::shared_ptr<ProfileBloc> bloc_;
  AuthorLookup authorLookup_;
  std::optional<ProfileEntity> current_;
};

}  // namespace qv
