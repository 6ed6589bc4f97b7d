/*
 * Serves transfers and withdrawals: transfer options and withdrawal currencies come from
 * ApiClient, while transfer currencies and balances derive from the user's wallets. Transfer reads
 * let errors through unchanged, but the withdrawal currency read turns each one into a
 * ServerException. Submitting a transfer or withdrawal, and listing withdrawal methods, throws
 * NotAvailableException.
 */
#include "features/wallet/data/datasources/transfer_sources.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"

namespace qv::wallet {

// api is copied into api_ before being moved into the wallet source. Members initialise in
// declaration order, so api_ must stay declared ahead of wallets_, or it would receive an emptied
// pointer.
TransferRemoteDataSourceImpl::TransferRemoteDataSourceImpl(std::shared_ptr<ApiClient> api)
    : api_(api), wallets_(std::make_shared<WalletRemoteDataSource>(std::move(api))) {}

QCoro::Task<QList<TransferOptionModel>> TransferRemoteDataSourceImpl::getTransferOptions() {
  // The local copy keeps the client alive while the coroutine is suspended, even if this data
  // source is destroyed meanwhile.
  const std::shared_ptr<ApiClient> api = api_;
  const ApiResponse response = co_await api->get(kOptionsPath);
  co_return readTransferOptionsAnswer(response.data);
}

QCoro::Task<QList<CurrencyOptionModel>> TransferRemoteDataSourceImpl::getTransferCurrencies(WalletType type) {
  const std::shared_ptr<WalletRemoteDataSource> source = wallets_;
  const WalletsByTypeText groups = co_await source->getWallets();
  QList<CurrencyOptionModel> options;
  // Flattens the groups and filters on each wallet's own type, not on the group's key. Every match
  // adds one option, without merging duplicates, and no match gives an empty list. The currency
  // code fills the first two fields alike.
  for (const QList<WalletModel>& group : groups.values())
    for (const WalletModel& wallet : group)
      if (wallet.type == type) options.append({wallet.currency, wallet.currency, wallet.icon, wallet.balance});
  co_return options;
}

QCoro::Task<double> TransferRemoteDataSourceImpl::getWalletBalance(WalletType type, QString currency) {
  auto task = walletBalanceOf(wallets_, type, std::move(currency));
  co_return co_await std::move(task);
}

QCoro::Task<TransferResponseEntity> TransferRemoteDataSourceImpl::createTransfer(TransferRequestEntity) {
  throw NotAvailableException(QStringLiteral("Transfer"));
  co_return TransferResponseEntity();
}

QCoro::Task<QList<CurrencyOptionModel>> WithdrawRemoteDataSourceImpl::getWithdrawCurrencies(QString walletType) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("action"), QStringLiteral("withdraw"));
  addQueryValue(query, QStringLiteral("walletType"), walletType);
  // Held locally for the same reason as in getTransferOptions(): nothing after the await depends
  // on this object.
  const std::shared_ptr<ApiClient> api = api_;
  std::optional<QString> failure;
  try {
    const ApiResponse response = co_await api->get(kCurrenciesPath, std::move(query));
    co_return readCurrencyOptionsAnswer(response.data);
  } catch (const std::exception& e) {
    // Only the text survives: request and reader failures alike lose their original type, and no
    // prefix is added.
    failure = errorMessageText(e);
  }
  // Reached only through the handler, since success returns inside the try, so failure is set.
  throw ServerException(*failure);
}

QCoro::Task<QList<WithdrawMethodEntity>> WithdrawRemoteDataSourceImpl::getWithdrawMethods(GetWithdrawMethodsParams) {
  throw NotAvailableException(QStringLiteral("Withdrawal methods"));
  co_return QList<WithdrawMethodEntity>();
}

QCoro::Task<WithdrawResponseEntity> WithdrawRemoteDataSourceImpl::submitWithdraw(WithdrawRequestEntity) {
  throw NotAvailableException(QStringLiteral("Withdrawal"));
  // Never runs; it makes this a coroutine, so the refusal arrives when the task is awaited.
  co_return WithdrawResponseEntity();
}

}  // namespace qv::wallet
