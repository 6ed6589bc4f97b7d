#include "features/kyc/data/datasources/kyc_remote_data_source.h"

#include <qcoro/qcorofuture.h>

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "core/errors/plain_exception.h"
#include "core/network/api_client.h"
#include "features/kyc/data/datasources/kyc_response_bodies.h"

namespace qv {

namespace {

const QString kKycLevelsPath = QStringLiteral("/api/user/kyc/level");
const QString kKycApplicationsPath = QStringLiteral("/api/user/kyc/application");
const QString kKycDocumentPath = QStringLiteral("/api/user/kyc/document");

// A chosen file's bytes, or why they could not be read.
struct KycFileRead {
  QByteArray bytes;
  QString error;
};

// Runs on a worker thread, so a large file never stalls the window. The message
// of an unreadable file names the file, never its folder.
KycFileRead readKycFile(const QString& filePath) {
  QFile file(filePath);
  const QString name = QFileInfo(filePath).fileName();
  if (!file.open(QIODevice::ReadOnly)) {
    return {.bytes = {}, .error = QStringLiteral("Cannot read the file %1: %2").arg(name, file.errorString())};
  }
  return {.bytes = file.readAll(), .error = {}};
}

}  // namespace

// The source may be gone when an answer arrives: nothing of it is read after a wait.

KycRemoteDataSourceImpl::KycRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<QList<KycLevelModel>> KycRemoteDataSourceImpl::getKycLevels() {
  const ApiResponse response = co_await api_->get(kKycLevelsPath);
  co_return KycResponseBodies::levels(response.data);
}

QCoro::Task<QList<KycApplicationModel>> KycRemoteDataSourceImpl::getKycApplications() {
  const ApiResponse response = co_await api_->get(kKycApplicationsPath);
  co_return KycResponseBodies::applications(response.data);
}

QCoro::Task<KycApplicationModel> KycRemoteDataSourceImpl::submitKycApplication(Json fields, QString levelId) {
  const Json body{{"levelId", json::toStd(levelId)}, {"fields", std::move(fields)}};
  const ApiResponse response = co_await api_->post(kKycApplicationsPath, body);
  co_return KycResponseBodies::submittedApplication(response.data);
}

QCoro::Task<QString> KycRemoteDataSourceImpl::uploadKycDocument(QString fieldId, QString filePath) {
  const std::shared_ptr<ApiClient> api = api_;  // read before the first wait
  QFuture<KycFileRead> reading = QtConcurrent::run(readKycFile, filePath);
  KycFileRead read = co_await reading;
  if (!read.error.isEmpty()) throw PlainException(read.error);
  QList<MultipartField> parts{
      MultipartField{.name = "file",
                     .value = std::move(read.bytes),
                     .fileName = QFileInfo(filePath).fileName(),
                     .contentType = {}},
      MultipartField{.name = "fieldId", .value = fieldId.toUtf8(), .fileName = {}, .contentType = {}}};
  const ApiResponse response = co_await api->postMultipart(kKycDocumentPath, std::move(parts));
  co_return KycResponseBodies::uploadUrl(response.data);
}

}  // namespace qv
