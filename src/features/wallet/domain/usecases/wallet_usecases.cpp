/*
 * Answers wallet lookups from the repository's full grouping: each coroutine awaits getWallets(),
 * passes a failure on as it came, then searches the result in memory with the helpers below.
 * Nothing is kept between calls, so every lookup asks the repository again.
 */
#include "features/wallet/domain/usecases/wallet_usecases.h"

#include <functional>

namespace qv::wallet {

namespace {

const QString kWalletNotFound = QStringLiteral("Wallet not found");

// Returns a copy, so the list outlives the grouping it came from; a missing group becomes an empty
// list, not a failure.
QList<WalletEntity> walletsOfType(const WalletsByType& wallets, WalletType type) {
  const QList<WalletEntity>* group = wallets.find(type);
  return group ? *group : QList<WalletEntity>();
}

bool sameCurrency(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first wallet, in group and list order, that `matches` picks.
std::optional<WalletEntity> firstWallet(const WalletsByType& wallets,
                                        const std::function<bool(const WalletEntity&)>& matches) {
  for (const QList<WalletEntity>& group : wallets.values())
    for (const WalletEntity& wallet : group)
      if (matches(wallet)) return wallet;
  return std::nullopt;
}

// With two wallets of one currency the first one's balance counts; they are not added up.
double balanceOf(const WalletsByType& wallets, WalletType type, const QString& currency) {
  for (const WalletEntity& wallet : walletsOfType(wallets, type))
    if (sameCurrency(wallet.currency, currency)) return wallet.balance;
  return 0;  // no wallet holds nothing
}

}  // namespace

QCoro::Task<Result<QList<WalletEntity>>> GetWalletsByTypeUseCase::call(WalletType type) {
  const Result<WalletsByType> wallets = co_await repository_->getWallets();
  if (!wallets) co_return fail(wallets.error());
  co_return walletsOfType(*wallets, type);
}

QCoro::Task<Result<WalletEntity>> GetWalletUseCase::call(GetWalletParams params) {
  const Result<WalletsByType> wallets = co_await repository_->getWallets();
  if (!wallets) co_return fail(wallets.error());
  const auto matches = [&params](const WalletEntity& w) {
    // The type is tested here because firstWallet goes through the groups of all types.
    return w.type == params.type && sameCurrency(w.currency, params.currency);
  };
  const std::optional<WalletEntity> wallet = firstWallet(*wallets, matches);
  if (!wallet) co_return fail(NotFoundFailure(kWalletNotFound));
  co_return *wallet;
}

QCoro::Task<Result<WalletEntity>> GetWalletByIdUseCase::call(QString id) {
  const Result<WalletsByType> wallets = co_await repository_->getWallets();
  if (!wallets) co_return fail(wallets.error());
  // Ids must match exactly, case included, unlike currencies.
  const auto matches = [&id](const WalletEntity& w) { return w.id == id; };
  const std::optional<WalletEntity> wallet = firstWallet(*wallets, matches);
  if (!wallet) co_return fail(NotFoundFailure(kWalletNotFound));
  co_return *wallet;
}

QCoro::Task<Result<SymbolBalances>> GetSymbolBalancesUseCase::call(GetSymbolBalancesParams params) {
  const QStringList parts = params.symbol.trimmed().split(u'/');
  // "BTC / USDT" passes, since each part is trimmed. "BTC" gives one part, "A/B/C" three and
  // "/USDT" an empty first one, so these fail.
  if (parts.size() != 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty())
    co_return fail(ValidationFailure(QStringLiteral("Invalid trading pair: ") + params.symbol));
  // The names keep the caller's case: "btc/usdt" finds the BTC wallet, yet the result says "btc".
  SymbolBalances balances{parts[0].trimmed(), 0, parts[1].trimmed(), 0};
  const Result<WalletsByType> wallets = co_await repository_->getWallets();
  if (!wallets) co_return fail(wallets.error());
  balances.baseBalance = balanceOf(*wallets, params.walletType, balances.baseCurrency);
  balances.quoteBalance = balanceOf(*wallets, params.walletType, balances.quoteCurrency);
  co_return balances;
}

}  // namespace qv::wallet
