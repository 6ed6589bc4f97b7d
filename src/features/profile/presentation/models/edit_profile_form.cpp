/*
 * Backs the profile edit form: a fixed table describes the fields, and the form keeps the current
 * and last saved text of each. load fills both from a profile, rememberSaved refreshes only the
 * saved side, and error compares the two to decide what may be empty. params turns the current
 * text into an update request. The arrays are all indexed by EditProfileField, so the enum, the
 * table and the field count must change together.
 */
#include "features/profile/presentation/models/edit_profile_form.h"

namespace qv {

namespace {

using F = EditProfileField;

// Empty text becomes none, which updateBody then leaves out of the request.
std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

const std::array<EditProfileFieldSpec, kEditProfileFieldCount>& editProfileFields() {
  using I = EditProfileInput;
  // Rows must stand in the order of the enum's values, because editProfileField uses the value as
  // an index and doesn't search.
  static const std::array<EditProfileFieldSpec, kEditProfileFieldCount> fields{{
      {F::firstName, "firstName", "First Name", "Enter first name", {}, {}, I::text},
      {F::lastName, "lastName", "Last Name", "Enter last name", {}, {}, I::text},
      {F::phone, "phone", "Phone Number", "Enter phone number", "smartphone", {}, I::phone},
      {F::bio, "bio", "Bio", "Tell us about yourself", "edit", {}, I::multiline},
      {F::address, "address", "Address", "Enter your address", "home", {}, I::text},
      {F::city, "city", "City", "Enter city", "location_city", {}, I::text},
      {F::zip, "zip", "ZIP Code", "Enter ZIP", "pin_drop", {}, I::number},
      {F::country, "country", "Country", "Enter country", "public", {}, I::text},
      {F::twitter, "twitter", "Twitter", "twitter.com/username", "link", 0xFF1DA1F2, I::text},
      {F::instagram, "instagram", "Instagram", "instagram.com/username", "link", 0xFFE4405F, I::text},
      {F::github, "github", "GitHub", "github.com/username", "link", 0xFF333333, I::text},
      {F::telegram, "telegram", "Telegram", "@username", "link", 0xFF0088CC, I::text},
      {F::dribbble, "dribbble", "Dribbble", "dribbble.com/username", "link", 0xFFEA4C89, I::text},
      {F::gitlab, "gitlab", "GitLab", "gitlab.com/username", "link", 0xFFFC6D26, I::text},
  }};
  return fields;
}

const EditProfileFieldSpec& editProfileField(EditProfileField field) {
  return editProfileFields()[std::size_t(field)];
}

namespace {

// The profile's values by field; none where the profile has no part for it.
std::array<std::optional<QString>, kEditProfileFieldCount> profileValues(const ProfileEntity& profile) {
  std::array<std::optional<QString>, kEditProfileFieldCount> out{};
  // Stores an empty string for a value that is none, so an entry left as none means that the whole
  // part was missing.
  const auto put = [&out](F f, const std::optional<QString>& v) { out[std::size_t(f)] = v.value_or(QString()); };
  put(F::firstName, profile.firstName);
  put(F::lastName, profile.lastName);
  put(F::phone, profile.phone);
  // From here on the fields depend on the info part; without it they stay none.
  if (!profile.profile) return out;
  const ProfileInfoEntity& info = *profile.profile;
  put(F::bio, info.bio);
  if (const std::optional<LocationEntity>& l = info.location) {
    put(F::address, l->address);
    put(F::city, l->city);
    put(F::zip, l->zip);
    put(F::country, l->country);
  }
  if (const std::optional<SocialLinksEntity>& s = info.social) {
    put(F::twitter, s->twitter);
    put(F::instagram, s->instagram);
    put(F::github, s->github);
    put(F::telegram, s->telegram);
    put(F::dribbble, s->dribbble);
    put(F::gitlab, s->gitlab);
  }
  return out;
}

}  // namespace

void EditProfileForm::load(const ProfileEntity& profile) {
  const auto loaded = profileValues(profile);
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    // Fields whose part is missing keep their current text. A profile with no location leaves a
    // typed city alone, while a location with no city clears it.
    if (loaded[i]) values_[i] = *loaded[i];
  }
  rememberSaved(profile);
}

void EditProfileForm::rememberSaved(const ProfileEntity& profile) {
  const auto loaded = profileValues(profile);
  // Unlike load, a missing part counts as saved empty here, so its fields may then be left blank.
  for (std::size_t i = 0; i < loaded.size(); ++i) saved_[i] = loaded[i].value_or(QString());
}

std::optional<QString> EditProfileForm::error(EditProfileField field) const {
  if (!value(field).isEmpty()) return std::nullopt;
  // Comes before the saved check, so a cleared name reports kRequired even if one was saved.
  if (field == F::firstName || field == F::lastName) return kRequired;
  // An emptied field is left out of the update, so clearing it would not reach the backend. With a
  // saved phone "555", clearing it gives kCannotEmpty; with none saved, blank is fine.
  if (!saved_[std::size_t(field)].isEmpty()) return kCannotEmpty;
  return std::nullopt;
}

// Follows the table's order, so the first entry is the first failing field in that order.
QList<EditProfileField> EditProfileForm::invalidFields() const {
  QList<EditProfileField> invalid;
  for (const EditProfileFieldSpec& spec : editProfileFields()) {
    if (error(spec.field)) invalid.append(spec.field);
  }
  return invalid;
}

UpdateProfileParams EditProfileForm::params() const {
  const auto optional = [this](EditProfileField f) { return noneWhenEmpty(value(f)); };
  LocationEntity location{.address = optional(F::address),
                          .city = optional(F::city),
                          .country = optional(F::country),
                          .zip = optional(F::zip)};
  SocialLinksEntity social{.twitter = optional(F::twitter),
                           .dribbble = optional(F::dribbble),
                           .instagram = optional(F::instagram),
                           .github = optional(F::github),
                           .gitlab = optional(F::gitlab),
                           .telegram = optional(F::telegram)};
  // Names go in as they are, even when empty, so check invalidFields first. Location and social
  // are set even with no values inside; updateBody drops them when they turn out empty.
  return UpdateProfileParams{
      .firstName = value(F::firstName),
      .lastName = value(F::lastName),
      .phone = optional(F::phone),
      .profile = ProfileInfoEntity{.bio = optional(F::bio), .location = location, .social = social}};
}

}  // namespace qv
