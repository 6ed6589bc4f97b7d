#pragma once
// Identity verification on the simulated backend: two levels whose forms use most
// field kinds, applications created pending by a submission, and uploaded
// documents kept in memory for the run, each answered with the URL it is served at.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

#include "core/json/json_reader.h"
#include "core/time/clock.h"

namespace qv::backend {

struct SimAnswer;

class SimulatedKyc {
 public:
  static constexpr qsizetype kMaxDocumentBytes = 10 * 1024 * 1024;
  static constexpr int kMaxDocumentsPerUser = 50;

  explicit SimulatedKyc(Clock& clock);

  // The levels as "/api/user/kyc/level" lists them.
  Json levels() const;
  // The user's applications, newest first.
  Json applicationsOf(const QString& userId) const;
  // Creates a pending application of `body` ({"levelId", "fields"}).
  SimAnswer submit(const QString& userId, const Json& body);
  // Keeps one uploaded file; `baseUrl` is where the backend is reached.
  SimAnswer storeDocument(const QString& userId, const QByteArray& contentType, const QByteArray& body,
                          const QString& baseUrl);
  // A stored document by its path below "/uploads/kyc/"; none when unknown.
  const QByteArray* document(const QString& path) const;
  // Who uploaded it; empty when unknown.
  QString documentOwner(const QString& path) const { return documents_.value(path).owner; }
  int documentCount() const { return int(documents_.size()); }

  static inline const QString kDocumentsPrefix = QStringLiteral("/uploads/kyc/");

 private:
  struct Document {
    QString owner;
    QByteArray bytes;
  };

  const Json* levelById(const QString& id) const;

  Clock& clock_;
  Json levels_;
  std::vector<Json> applications_;      // oldest first
  QHash<QString, Document> documents_;  // by path below the prefix
  int nextApplication_ = 1;
  int nextDocument_ = 1;
};

// The parts of a multipart/form-data body: name, file name (empty for a plain
// value) and bytes. Empty when the body does not read as one.
struct SimFormPart {
  QByteArray name;
  QString fileName;
  QByteArray bytes;
};
std::vector<SimFormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body);

}  // namespace qv::backend
