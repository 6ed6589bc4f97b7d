#pragma once
// The edit profile form without widgets: its fourteen fields with their labels,
// hints and icons, how a loaded profile fills them, which of them must not be
// empty, and the update they make. An empty field is sent as none, so saving
// never asks the server to clear a value; the server keeps what it is not sent,
// so a field that holds a saved value may not be emptied (a save would say the
// value was removed while it stays).

#include <QList>
#include <QRgb>
#include <QString>
#include <array>
#include <optional>

#include "features/profile/domain/entities/profile_entity.h"
#include "features/profile/domain/usecases/update_profile_usecase.h"

namespace qv {

enum class EditProfileField {
  firstName,
  lastName,
  phone,
  bio,
  address,
  city,
  zip,
  country,
  twitter,
  instagram,
  github,
  telegram,
  dribbble,
  gitlab,
};
inline constexpr int kEditProfileFieldCount = 14;

enum class EditProfileInput { text, phone, number, multiline };

struct EditProfileFieldSpec {
  EditProfileField field;
  QString key;  // the field's object name
  QString label;
  QString hint;
  QString icon;                     // a QvIcons name; empty for none
  std::optional<QRgb> socialColor;  // the service's colour for a social link
  EditProfileInput input = EditProfileInput::text;
};

// Every field, in the order of the form.
const std::array<EditProfileFieldSpec, kEditProfileFieldCount>& editProfileFields();
const EditProfileFieldSpec& editProfileField(EditProfileField field);

using EditProfileValues = std::array<QString, kEditProfileFieldCount>;

class EditProfileForm {
 public:
  static inline const QString kRequired = QStringLiteral("Required");
  static inline const QString kCannotEmpty = QStringLiteral("A saved value can't be removed: enter a new one");

  const EditProfileValues& values() const { return values_; }
  const QString& value(EditProfileField field) const { return values_[std::size_t(field)]; }
  void setValue(EditProfileField field, const QString& value) { values_[std::size_t(field)] = value; }

  // Fills the fields from `profile`: names as they are, the rest as their value
  // or empty; a profile without its "profile" part (or without its location or
  // social links) leaves those fields as they are. The profile's values are the
  // saved ones from then on.
  void load(const ProfileEntity& profile);
  // Takes the profile's values as the saved ones and leaves the fields as typed.
  void rememberSaved(const ProfileEntity& profile);

  // Why a field cannot be sent as it is: an empty first or last name
  // ("Required"), or another field emptied while the server holds a value for it.
  std::optional<QString> error(EditProfileField field) const;
  // The fields that fail, in the order of the form.
  QList<EditProfileField> invalidFields() const;

  // The update as typed: names untrimmed, every other empty field as none.
  UpdateProfileParams params() const;

 private:
  EditProfileValues values_{};
  EditProfileValues saved_{};
};

}  // namespace qv
