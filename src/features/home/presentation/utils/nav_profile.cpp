/*
 * Works out the name and avatar shown for the user. It takes the first source that has a person,
 * in the order current profile, profile state, signed-in user, and passes that person's fields
 * through the same name and avatar rules. With no source the result is a default NavProfile.
 */
#include "features/home/presentation/utils/nav_profile.h"

namespace qv {

namespace {

template <class Person>
NavProfile fromPerson(const Person& person, const QString& baseUrl) {
  return {navDisplayName(person.firstName, person.lastName, person.email), navAvatarUrl(person.avatar, baseUrl)};
}

// The pointer leads into the given state, so it must not outlive it. A refresh counts only if it
// still carries the earlier profile.
const ProfileEntity* profileOf(const ProfileState& state) {
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state)) return &loaded->profile;
  if (const auto* refreshing = std::get_if<ProfileRefreshing>(&state); refreshing && refreshing->profile) {
    return &*refreshing->profile;
  }
  return nullptr;
}

}  // namespace

QString NavProfile::initial() const {
  if (displayName.isEmpty()) return QStringLiteral("U");
  // A character outside the basic plane takes two code units.
  return displayName.left(displayName.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

QString navDisplayName(const QString& firstName, const QString& lastName, const QString& email) {
  // Trimming removes the joining space when either name is empty.
  const QString name = (firstName + u' ' + lastName).trimmed();
  if (!name.isEmpty()) return name;
  const qsizetype at = email.indexOf(u'@');
  // "ab@cd" gives "ab"; an email without the sign is used whole.
  return at < 0 ? email : email.left(at);
}

std::optional<QString> navAvatarUrl(const std::optional<QString>& avatar, const QString& baseUrl) {
  // Local files are turned down before the path rules, which would otherwise append them to the
  // base URL.
  if (!avatar || avatar->isEmpty() || avatar->startsWith(u"file://")) return std::nullopt;
  if (avatar->startsWith(u"http://") || avatar->startsWith(u"https://")) return *avatar;
  if (avatar->startsWith(u'/')) return baseUrl + *avatar;
  return baseUrl + u'/' + *avatar;
}

NavProfile resolveNavProfile(const std::optional<ProfileEntity>& currentProfile, const ProfileState& profileState,
                             const AuthState& authState, const QString& baseUrl) {
  if (currentProfile) return fromPerson(*currentProfile, baseUrl);
  if (const ProfileEntity* profile = profileOf(profileState)) return fromPerson(*profile, baseUrl);
  if (const auto* signedIn = std::get_if<AuthAuthenticated>(&authState)) return fromPerson(signedIn->user, baseUrl);
  return {};
}

}  // namespace qv
