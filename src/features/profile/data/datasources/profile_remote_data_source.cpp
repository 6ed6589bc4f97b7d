/*
 * Sends the profile and two-factor requests, builds their JSON bodies and turns a status other
 * than 200 into an exception. The status is checked before an answer's data is used. Nothing is
 * kept between calls, so verifyTwoFactorSetup needs the secret handed in by its caller.
 */
#include "features/profile/data/datasources/profile_remote_data_source.h"

#include "core/errors/plain_exception.h"
#include "core/network/api_client.h"

namespace qv {

namespace {

const QString kProfilePath = QStringLiteral("/api/user/profile");

// Exactly 200 is accepted, so even a 204 throws, with `failure` as the exception's text.
void expectOk(const ApiResponse& response, const char* failure) {
  if (response.status != 200) throw PlainException(QString::fromUtf8(failure));
}

}  // namespace

ProfileRemoteDataSourceImpl::ProfileRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock)
    : api_(std::move(api)), clock_(clock) {}

QCoro::Task<ProfileModel> ProfileRemoteDataSourceImpl::getProfile() {
  // This source may be gone by the time the answer arrives (the request then ends
  // as cancelled or with its answer): read nothing of it after the wait.
  const Clock& clock = clock_;
  const ApiResponse response = co_await api_->get(kProfilePath);
  expectOk(response, "Failed to get profile");
  co_return ProfileModel::fromJson(response.data, clock);
}

QCoro::Task<void> ProfileRemoteDataSourceImpl::updateProfile(Json body) {
  // The answer's data is not read; a caller that wants the profile as it now stands has to call
  // getProfile().
  const ApiResponse response = co_await api_->put(kProfilePath, std::move(body));
  expectOk(response, "Failed to update profile");
}

QCoro::Task<void> ProfileRemoteDataSourceImpl::toggleTwoFactor(bool enabled) {
  // The inner braces make a name/value pair, giving {"status": true}; with single braces the JSON
  // library would build an array.
  const Json body{{"status", enabled}};
  const ApiResponse response = co_await api_->post(kProfilePath + "/otp/status", body);
  expectOk(response, "Failed to toggle two-factor authentication");
}

QCoro::Task<Json> ProfileRemoteDataSourceImpl::generateTwoFactorSecret(QString type,
                                                                       std::optional<QString> phoneNumber) {
  // The phoneNumber key is sent even without a number, then as null.
  const Json body{{"type", json::toStd(type)}, {"phoneNumber", json::orNull(phoneNumber)}};
  const ApiResponse response = co_await api_->post(kProfilePath + "/otp/secret", body);
  expectOk(response, "Failed to generate two-factor secret");
  co_return response.data;
}

QCoro::Task<void> ProfileRemoteDataSourceImpl::verifyTwoFactorSetup(QString code, QString secret, QString type) {
  // All three arguments are strings, so the compiler cannot catch a swapped pair; the code goes
  // out under "otp".
  const Json body{{"secret", json::toStd(secret)}, {"otp", json::toStd(code)}, {"type", json::toStd(type)}};
  const ApiResponse response = co_await api_->post(kProfilePath + "/otp/verify", body);
  expectOk(response, "Failed to verify two-factor setup");
}

}  // namespace qv
