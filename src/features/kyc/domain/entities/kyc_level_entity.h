#pragma once
// A verification level and the form the server defines for reaching it.
// Records compare by value over every field.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>
#include <vector>

#include "core/json/json_reader.h"

namespace qv {

// The kind of a form field. The index order is fixed: the level form relies on it.
enum class KycFieldType {
  text,
  email,
  password,
  number,
  tel,
  url,
  date,
  datetime,
  time,
  select,
  multiSelect,
  radio,
  checkbox,
  textarea,
  file,
  identity,
  section,
};
inline constexpr int kKycFieldTypeCount = 17;

// The value name ("multiSelect") and the text form ("KycFieldType.multiSelect").
QString kycFieldTypeName(KycFieldType type);
QString kycFieldTypeText(KycFieldType type);

// A choice of a select, multi-select or radio field.
struct KycFieldOptionEntity {
  QString value;
  QString label;
  bool operator==(const KycFieldOptionEntity&) const = default;
};

// Validation hints, carried for the form; the client does not enforce them.
struct KycFieldValidationEntity {
  std::optional<qint64> minLength;
  std::optional<qint64> maxLength;
  std::optional<QString> pattern;
  std::optional<QString> message;
  std::optional<qint64> min;
  std::optional<qint64> max;
  bool operator==(const KycFieldValidationEntity&) const = default;
};

// Shows a field only when another field's value meets `operator` with `value`.
struct KycFieldConditionalEntity {
  QString field;
  QString op;  // the wire's "operator"
  Json value;  // any JSON value, null included
  bool operator==(const KycFieldConditionalEntity&) const = default;
};

// How a field maps onto a field of an outside verification service; carried only.
struct KycVerificationFieldEntity {
  QString serviceFieldId;
  QString mappingType;
  bool operator==(const KycVerificationFieldEntity&) const = default;
};

struct KycIdentityTypeEntity;

// One field of a level's form; a section holds its children in `fields`, an
// identity field its document kinds in `identityTypes`.
struct KycFieldEntity {
  QString id;
  std::optional<qint64> order;
  KycFieldType type = KycFieldType::text;
  QString label;
  std::optional<QString> description;
  std::optional<QString> placeholder;
  std::optional<bool> required;
  std::optional<std::vector<KycFieldOptionEntity>> options;
  std::optional<std::vector<KycFieldEntity>> fields;
  std::optional<KycFieldValidationEntity> validation;
  std::optional<KycFieldConditionalEntity> conditional;
  std::optional<qint64> rows;
  std::optional<qint64> min;
  std::optional<qint64> step;
  std::optional<QString> format;
  std::optional<QString> accept;
  std::optional<qint64> maxSize;
  std::optional<bool> multiple;
  std::optional<KycVerificationFieldEntity> verificationField;
  std::optional<std::vector<KycIdentityTypeEntity>> identityTypes;
  std::optional<QString> defaultType;
  std::optional<bool> requireSelfie;
  std::optional<bool> hidden;

  bool operator==(const KycFieldEntity& other) const;

 private:
  auto tied() const {
    return std::tie(id, order, type, label, description, placeholder, required, options, fields, validation,
                    conditional, rows, min, step, format, accept, maxSize, multiple, verificationField, identityTypes,
                    defaultType, requireSelfie, hidden);
  }
};

// One identity document kind offered by an identity field, with its own sub-fields.
struct KycIdentityTypeEntity {
  QString value;
  QString label;
  std::vector<KycFieldEntity> fields;
  bool operator==(const KycIdentityTypeEntity&) const = default;
};

// Defined here, where the identity type it compares is complete.
inline bool KycFieldEntity::operator==(const KycFieldEntity& other) const {
  return tied() == other.tied();
}

// One verification level; `level` is its rank, 1 being the first.
struct KycLevelEntity {
  QString id;
  std::optional<QString> serviceId;
  QString name;
  std::optional<QString> description;
  qint64 level = 0;
  std::optional<std::vector<KycFieldEntity>> fields;
  std::optional<QStringList> features;
  QString status;  // as the server sends it
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  bool operator==(const KycLevelEntity&) const = default;
};

}  // namespace qv
