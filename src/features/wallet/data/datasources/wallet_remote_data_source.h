#pragma once
// The user's exchange wallets and their profit-and-loss summary, both from
// GET "/api/finance/wallet" through ApiClient. Every failure is a ServerException:
// the answer's own ("Invalid response format", "Failed to fetch wallets: 201", ...)
// as it is, anything else as "Unexpected error: <its text>".

#include <QCoro/QCoroTask>
#include <memory>

#include "features/wallet/data/models/wallet_model.h"

namespace qv {
class ApiClient;
}

namespace qv::wallet {

class WalletRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/finance/wallet");

  explicit WalletRemoteDataSource(std::shared_ptr<ApiClient> api);
  virtual ~WalletRemoteDataSource() = default;

  // The four type groups in order; an item that does not read is left out.
  virtual QCoro::Task<WalletsByTypeText> getWallets();
  // GET with "pnl" = "true".
  virtual QCoro::Task<WalletPerformance> getPnlData();
  virtual QCoro::Task<WalletPerformance> getWalletPerformance();

 private:
  std::shared_ptr<ApiClient> api_;
};

// The balance of the user's wallet of `type` whose currency is `currency` (any
// case), 0 without one; the source's failures pass.
QCoro::Task<double> walletBalanceOf(std::shared_ptr<WalletRemoteDataSource> source, WalletType type, QString currency);

}  // namespace qv::wallet
