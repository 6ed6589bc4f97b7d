/*
 * Fetches the three parts of the P2P market overview. Each method only pairs a path with the
 * function that reads its answer; marketAnswer() does the request, the reading and the error
 * handling for all of them.
 */
#include "features/p2p/data/datasources/p2p_market_remote_data_source.h"

#include <optional>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"

namespace qv::p2p {

namespace {

// GETs `path` and reads the answer with `read`; any failure becomes a
// ServerException with the caught error's text. `api` keeps the client alive.
template <class T>
QCoro::Task<T> marketAnswer(std::shared_ptr<ApiClient> api, QString path, T (*read)(const Json&)) {
  // After the try block exactly one of the two is set, as a throw from the request or from `read`
  // leaves `value` empty.
  std::optional<QString> failure;
  std::optional<T> value;
  try {
    auto request = api->get(path);
    const ApiResponse response = co_await std::move(request);
    value = read(response.data);
  } catch (const std::exception& e) {
    failure = errorMessageText(e);
  }
  if (failure) throw ServerException(*failure);
  co_return std::move(*value);
}

}  // namespace

P2PMarketRemoteDataSourceImpl::P2PMarketRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<P2PMarketStatsModel> P2PMarketRemoteDataSourceImpl::getMarketStats() {
  // The client is passed by value, so the running request does not depend on this data source
  // still existing.
  return marketAnswer<P2PMarketStatsModel>(api_, kP2PMarketStatsPath, &marketStatsOfAnswer);
}

QCoro::Task<QList<P2PMarketHighlightModel>> P2PMarketRemoteDataSourceImpl::getMarketHighlights() {
  return marketAnswer<QList<P2PMarketHighlightModel>>(api_, kP2PMarketHighlightsPath, &marketHighlightsOfAnswer);
}

QCoro::Task<QList<P2PTopCryptoModel>> P2PMarketRemoteDataSourceImpl::getTopCryptos() {
  return marketAnswer<QList<P2PTopCryptoModel>>(api_, kP2PMarketTopPath, &topCryptosOfAnswer);
}

}  // namespace qv::p2p
