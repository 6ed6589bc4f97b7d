/*
 * Fetches the settings from the server and turns every standard exception on the way into one
 * exception type with a fixed prefix.
 */
#include "features/settings/data/datasources/settings_remote_data_source.h"

#include "core/errors/exception_text.h"
#include "core/errors/plain_exception.h"
#include "core/network/api_client.h"

namespace qv {

QCoro::Task<SettingsModel> SettingsRemoteDataSourceImpl::getSettings() {
  // Carries the error text out of the catch block; success leaves at co_return, so the throw is
  // reached only after a failure.
  QString failure;
  try {
    const ApiResponse response = co_await client_->get(QStringLiteral("/api/settings"));
    co_return SettingsModel::fromJson(response.data);
  } catch (const std::exception& error) {
    failure = exceptionText(error);
  }
  throw PlainException(QStringLiteral("Unexpected error fetching settings: ") + failure);
}

}  // namespace qv
