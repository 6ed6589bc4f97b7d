#pragma once
// The user's exchange wallets. Never throws: a failure is on the left.

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/wallet/domain/entities/wallet_entity.h"

namespace qv::wallet {

class WalletRepository {
 public:
  virtual ~WalletRepository() = default;
  // Fetched and cached; when the fetch fails, a copy cached in the last five
  // minutes answers instead (its wallets are wire records).
  virtual QCoro::Task<Result<WalletsByType>> getWallets() = 0;
  // Fetched only, never cached.
  virtual QCoro::Task<Result<WalletPerformance>> getWalletPerformance() = 0;
};

}  // namespace qv::wallet
