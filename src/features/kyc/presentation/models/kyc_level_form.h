#pragma once
// The state behind the level application page, without widgets: typed texts,
// chosen values, running uploads and the submission. The page renders it, forwards
// input, and shows its notices as snack bars.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

#include "features/kyc/domain/entities/kyc_level_entity.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

// A message for the user, in one of the form's styles.
struct KycFormNotice {
  enum class Style { plain, success, failure, warning };
  QString message;
  Style style = Style::plain;
  std::optional<int> durationMs;  // none: the snack bar's default
  bool operator==(const KycFormNotice&) const = default;
};

class KycLevelForm : public QObject {
  Q_OBJECT
 public:
  // The repository is asked for at every submission and upload.
  using RepositoryLookup = std::function<std::shared_ptr<KycRepository>()>;
  // One picked image's local path; none when the user cancelled.
  using ImagePicker = std::function<QCoro::Task<std::optional<QString>>()>;

  static inline const QString kSubmitted =
      QStringLiteral("Verification submitted successfully. Your application will be reviewed shortly.");
  static inline const QString kNoUrl = QStringLiteral("Upload succeeded but no URL was returned");
  // The largest file the backend takes; a larger one is refused before anything is read or sent.
  static constexpr qint64 kMaxUploadBytes = 10 * 1024 * 1024;
  static inline const QString kFileTooLarge =
      QStringLiteral("The file is larger than 10 MB. Choose a smaller image and try again.");

  KycLevelForm(KycLevelEntity level, RepositoryLookup repository, ImagePicker pickImage, QObject* parent = nullptr);

  const KycLevelEntity& level() const { return level_; }
  // Field ids (of text-like fields) and "<identity>__sub__<sub>" keys with a text.
  bool hasText(const QString& key) const { return texts_.contains(key); }
  QString text(const QString& key) const { return texts_.value(key); }
  const Json& values() const { return values_; }
  // The value of a field; null when it has none.
  Json value(const QString& fieldId) const;
  bool isUploading(const QString& key) const { return uploading_.contains(key); }
  bool isSubmitting() const { return submitting_; }
  // After closing, answers still under way change nothing and say nothing (the
  // page left its stack and waits for its deletion).
  void close() { closed_ = true; }
  bool isClosed() const { return closed_; }

  static bool usesTextController(KycFieldType type);
  static QString identityTextKey(const QString& identityId, const QString& subId);
  static QString identityUploadKey(const QString& identityId, const QString& subId);

  // Input from the controls. Typing in a main text field changes no values and
  // asks for no rebuild; every other change emits `changed`.
  void setText(const QString& fieldId, const QString& text);
  void setValue(const QString& fieldId, Json value);
  void setDate(const QString& fieldId, QDate day);
  // The day a date field holds; none while it holds nothing readable as a calendar date.
  std::optional<QDate> date(const QString& fieldId) const;
  void setChecked(const QString& fieldId, std::optional<bool> checked);
  void toggleOption(const QString& fieldId, const QString& optionValue, bool selected);
  void selectIdentityType(const QString& identityId, const QString& typeValue);
  void setIdentityText(const KycFieldEntity& identity, const QString& subId, const QString& text);
  // The text an identity text sub-field starts with: what was typed there, else
  // the stored sub-value as text, else empty.
  QString identitySubText(const KycFieldEntity& identity, const QString& subId) const;

  bool passesConditional(const KycFieldEntity& field) const;
  bool isVisible(const KycFieldEntity& field) const;
  QString selectedIdentityType(const KycFieldEntity& identity) const;
  std::optional<KycIdentityTypeEntity> identityConfigFor(const KycFieldEntity& identity) const;

  // The field map sent with the application: visible fields only, flat.
  Json buildPayload() const;
  // The first required-field message for `payload`, or none.
  std::optional<QString> validatePayload(const Json& payload) const;

  // Checks and sends the application; on success `submitted` follows. A call
  // while one is under way does nothing.
  QCoro::Task<void> submit();
  // Pick an image and upload it; a call for a key whose upload runs does nothing.
  QCoro::Task<void> uploadFileForField(QString key, QString fieldId);
  QCoro::Task<void> uploadIdentitySlot(KycFieldEntity identity, QString subId);

 signals:
  void changed();
  void notice(const qv::KycFormNotice& notice);
  void submitted();

 private:
  void seedDefaults(const std::vector<KycFieldEntity>& fields);
  void walkPayload(const std::vector<KycFieldEntity>& fields, Json& payload) const;
  std::optional<QString> firstMissing(const std::vector<KycFieldEntity>& fields, const Json& payload) const;
  Json identityMapFor(const KycFieldEntity& identity) const;
  void setUploading(const QString& key, bool on);
  // Picks an image and uploads it under `key`, reporting a failure; none when the
  // picker was cancelled or the form went meanwhile.
  QCoro::Task<std::optional<Result<QString>>> pickAndUpload(QString key, QString fieldId);

  KycLevelEntity level_;
  RepositoryLookup repository_;
  ImagePicker pickImage_;
  QHash<QString, QString> texts_;
  Json values_ = Json::object();
  QSet<QString> uploading_;
  bool submitting_ = false;
  bool closed_ = false;
};

// How the payload reads a number field's text: a 64-bit integer (decimal or 0x
// hexadecimal, optional sign), else a finite decimal real, else the trimmed text;
// none for blank text.
std::optional<Json> kycNumberValue(const QString& text);

}  // namespace qv
