#include "features/p2p/data/repositories/p2p_trades_repository_impl.h"

#include <functional>

#include "core/errors/exception_text.h"
#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/models/p2p_trade_answers.h"

namespace qv::p2p {

namespace {

using Remote = std::shared_ptr<P2PRemoteDataSource>;
using Local = std::shared_ptr<P2PLocalDataSource>;
using Network = std::shared_ptr<NetworkInfo>;

// Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.

QCoro::Task<std::optional<P2PTradesResponse>> cachedTradesStep(Local local) {
  auto read = local->getCachedTradesList();
  const std::optional<Json> cached = co_await std::move(read);
  if (!cached) co_return std::nullopt;
  co_return tradesResponseOfReply(*cached);
}

QCoro::Task<P2PTradesResponse> fetchTradesStep(Remote remote, Local local, int page) {
  auto fetch = remote->getTrades(page, kTradesPageSize);
  const Json reply = co_await std::move(fetch);
  // Read before keeping: a reply that does not read must not replace the last good one.
  P2PTradesResponse response = tradesResponseOfReply(reply);
  // Only the first page is kept: it is the only one read back in place of the backend.
  if (page != 1) co_return response;
  try {
    auto store = local->cacheTradesList(reply);
    co_await std::move(store);
  } catch (const std::exception&) {
    // The page arrived: a failed copy only costs reading it offline later.
  }
  co_return response;
}

// The first page falls back to the kept copy when the backend cannot answer. A
// later page never does: the kept first page would be appended to the list again.
QCoro::Task<Result<P2PTradesResponse>> tradesPage(Remote remote, Local local, Network network, int offset) {
  const int page = tradesPageOf(offset);
  const bool firstPage = page == 1;
  QString firstFailure;
  try {
    auto ask = network->isConnected();
    const bool online = co_await std::move(ask);
    if (!online) {
      if (!firstPage) co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
      auto read = cachedTradesStep(local);
      std::optional<P2PTradesResponse> cached = co_await std::move(read);
      if (!cached) co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
      co_return std::move(*cached);
    }
    auto fetch = fetchTradesStep(remote, local, page);
    P2PTradesResponse fetched = co_await std::move(fetch);
    co_return fetched;
  } catch (const std::exception& e) {
    firstFailure = errorMessageText(e);
  }
  if (!firstPage) co_return fail(ServerFailure(firstFailure));
  try {
    auto read = cachedTradesStep(local);
    std::optional<P2PTradesResponse> cached = co_await std::move(read);
    if (cached) co_return std::move(*cached);
  } catch (const std::exception&) {
    // The first failure is the one reported.
  }
  co_return fail(ServerFailure(firstFailure));
}

template <class T>
QCoro::Task<Result<T>> tradeCall(std::function<QCoro::Task<T>()> call, NetworkInfo* gate) {
  auto task = repoCall<T>(FailureMapping::serverOnly(), std::move(call), {gate});
  co_return co_await std::move(task);
}

QCoro::Task<TradeActionAnswer> actionStep(QCoro::Task<Json> request) {
  const Json answer = co_await std::move(request);
  co_return tradeOfActionAnswer(answer);
}

QCoro::Task<P2PTradeEntity> tradeStep(Remote remote, QString id) {
  auto fetch = remote->getTradeById(id);
  const Json answer = co_await std::move(fetch);
  co_return tradeOfAnswer(answer);
}

}  // namespace

int tradesPageOf(int offset) {
  const int below = offset < 0 ? (offset - (kTradesPageSize - 1)) / kTradesPageSize : offset / kTradesPageSize;
  return below + 1;
}

P2PTradesRepositoryImpl::P2PTradesRepositoryImpl(Remote remote, Local local, Network network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

QCoro::Task<Result<P2PTradesResponse>> P2PTradesRepositoryImpl::getTrades(int, int offset) {
  return tradesPage(remote_, local_, network_, offset);
}

QCoro::Task<Result<TradeActionAnswer>> P2PTradesRepositoryImpl::initiateTrade(InitiateTradeParams params) {
  Json request = Json::object();
  request["offerId"] = json::toStd(params.offerId);
  request["amount"] = params.amount;
  request["paymentMethodId"] = json::toStd(params.paymentMethodId);
  std::function<QCoro::Task<TradeActionAnswer>()> call = [remote = remote_, request] {
    return actionStep(remote->initiateTrade(request));
  };
  return tradeCall(std::move(call), network_.get());
}

QCoro::Task<Result<P2PTradeEntity>> P2PTradesRepositoryImpl::getTradeById(QString id) {
  std::function<QCoro::Task<P2PTradeEntity>()> call = [remote = remote_, id] { return tradeStep(remote, id); };
  return tradeCall(std::move(call), network_.get());
}

QCoro::Task<Result<TradeActionAnswer>> P2PTradesRepositoryImpl::tradeAction(QString id, QString action,
                                                                            std::optional<Json> body) {
  std::function<QCoro::Task<TradeActionAnswer>()> call = [remote = remote_, id, action, body] {
    return actionStep(remote->tradeAction(id, action, body));
  };
  return tradeCall(std::move(call), network_.get());
}

}  // namespace qv::p2p
