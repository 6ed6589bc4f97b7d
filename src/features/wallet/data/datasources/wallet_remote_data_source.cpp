/*
 * Fetches the wallets and the profit-and-loss summary from one path, told apart by a query item.
 * Both go through readWalletGet, which awaits the request, hands the response to a lambda that
 * checks the status and parses the body, and sorts failures into two kinds. walletBalanceOf
 * fetches the groups through getWallets and looks up one balance in them.
 */
#include "features/wallet/data/datasources/wallet_remote_data_source.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "features/wallet/data/datasources/wallet_answers.h"

namespace qv::wallet {

namespace {

const QString kUnexpectedText = QStringLiteral("Unexpected error: ");

template <class T, class Read>
QCoro::Task<T> readWalletGet(std::shared_ptr<ApiClient> api, QUrlQuery query, Read read) {
  std::optional<QString> unexpected;
  try {
    const ApiResponse response = co_await api->get(WalletRemoteDataSource::kPath, std::move(query));
    // Runs inside the try, so a json::TypeError from parsing is wrapped just like a network
    // failure.
    co_return read(response);
  } catch (const WalletAnswerError&) {
    throw;
  } catch (const std::exception& e) {
    unexpected = errorMessageText(e);
  }
  // Reached only through the second handler, since success returns and the first handler rethrows,
  // so the text is set here.
  throw ServerException(kUnexpectedText + *unexpected);
}

}  // namespace

WalletRemoteDataSource::WalletRemoteDataSource(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<WalletsByTypeText> WalletRemoteDataSource::getWallets() {
  auto task = readWalletGet<WalletsByTypeText>(api_, {}, [](const ApiResponse& response) {
    if (response.status != 200)
      throw WalletAnswerError(QStringLiteral("Failed to fetch wallets: ") + QString::number(response.status));
    return readWalletsAnswer(response.data);
  });
  co_return co_await std::move(task);
}

QCoro::Task<WalletPerformance> WalletRemoteDataSource::getPnlData() {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("pnl"), QStringLiteral("true"));
  auto task = readWalletGet<WalletPerformance>(api_, std::move(query), [](const ApiResponse& response) {
    if (response.status != 200)
      throw WalletAnswerError(QStringLiteral("Failed to fetch PnL data: ") + QString::number(response.status));
    return readPnlAnswer(response.data);
  });
  co_return co_await std::move(task);
}

QCoro::Task<WalletPerformance> WalletRemoteDataSource::getWalletPerformance() {
  co_return co_await getPnlData();
}

QCoro::Task<double> walletBalanceOf(std::shared_ptr<WalletRemoteDataSource> source, WalletType type, QString currency) {
  // Both sides are upper-cased, so "usdt" finds "USDT". The first match in group order gives the
  // balance.
  const QString wanted = currency.toUpper();
  const WalletsByTypeText groups = co_await source->getWallets();
  for (const QList<WalletModel>& group : groups.values())
    for (const WalletModel& wallet : group)
      if (wallet.type == type && wallet.currency.toUpper() == wanted) co_return wallet.balance;
  co_return 0.0;  // no such wallet holds nothing
}

}  // namespace qv::wallet
