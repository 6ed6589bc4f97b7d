/*
 * Fetches the market list with one GET and turns the answer's body into models.
 */
#include "features/exchange/data/datasources/market_remote_data_source.h"

#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "features/exchange/data/models/market_list_answer.h"

namespace qv::exchange {

QCoro::Task<QList<MarketModel>> MarketRemoteDataSourceImpl::getMarkets() {
  // The local copy keeps the client alive across the suspension, even if this data source is
  // destroyed meanwhile.
  const std::shared_ptr<ApiClient> api = api_;
  auto request = api->get(QString::fromLatin1(kPath));
  const ApiResponse response = co_await std::move(request);
  try {
    co_return marketModelsFromAnswer(response.data);
  } catch (const json::TypeError& e) {
    throw FormatException(QString::fromUtf8(e.what()));
  }
}

}  // namespace qv::exchange
