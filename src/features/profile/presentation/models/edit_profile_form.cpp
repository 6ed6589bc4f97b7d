#include "features/profile/presentation/models/edit_profile_form.h"

namespace qv {

namespace {

using F = EditProfileField;

std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

const std::array<EditProfileFieldSpec, kEditProfileFieldCount>& editProfileFields() {
  using I = EditProfileInput;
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

void EditProfileForm::load(const ProfileEntity& profile) {
  setValue(F::firstName, profile.firstName);
  setValue(F::lastName, profile.lastName);
  setValue(F::phone, profile.phone.value_or(QString()));
  if (!profile.profile) return;
  const ProfileInfoEntity& info = *profile.profile;
  setValue(F::bio, info.bio.value_or(QString()));
  if (const std::optional<LocationEntity>& l = info.location) {
    setValue(F::address, l->address.value_or(QString()));
    setValue(F::city, l->city.value_or(QString()));
    setValue(F::zip, l->zip.value_or(QString()));
    setValue(F::country, l->country.value_or(QString()));
  }
  if (const std::optional<SocialLinksEntity>& s = info.social) {
    setValue(F::twitter, s->twitter.value_or(QString()));
    setValue(F::instagram, s->instagram.value_or(QString()));
    setValue(F::github, s->github.value_or(QString()));
    setValue(F::telegram, s->telegram.value_or(QString()));
    setValue(F::dribbble, s->dribbble.value_or(QString()));
    setValue(F::gitlab, s->gitlab.value_or(QString()));
  }
}

QList<EditProfileField> EditProfileForm::invalidFields() const {
  QList<EditProfileField> invalid;
  for (const EditProfileField f : {F::firstName, F::lastName}) {
    if (value(f).isEmpty()) invalid.append(f);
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
  return UpdateProfileParams{
      .firstName = value(F::firstName),
      .lastName = value(F::lastName),
      .phone = optional(F::phone),
      .profile = ProfileInfoEntity{.bio = optional(F::bio), .location = location, .social = social}};
}

}  // namespace qv
