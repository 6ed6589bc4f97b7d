#pragma once
// The user's exchange wallets as one state: the wallets grouped by type, then
// their profit-and-loss summary, published together in WalletLoaded.
//
// GetWalletsEvent shows WalletLoading (unless wallets are shown), then WalletLoaded,
// and asks once for the summary. A failed summary or refresh while wallets are
// shown changes nothing. The lookups (by type, by type and currency, by id) show
// WalletLoading, then WalletLoaded with their answer as `selection` beside the
// kept wallets, or WalletError with the failure's message.

#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/wallet_usecases.h"

namespace qv::wallet {

struct GetWalletsEvent {};
struct GetWalletsByTypeEvent {
  WalletType type = WalletType::SPOT;
};
struct GetWalletEvent {
  GetWalletParams params;
};
struct GetWalletByIdEvent {
  QString id;
};
struct GetWalletPerformanceEvent {};
struct RefreshWalletsEvent {};
struct ClearWalletErrorEvent {};
using WalletEvent = std::variant<GetWalletsEvent, GetWalletsByTypeEvent, GetWalletEvent, GetWalletByIdEvent,
                                 GetWalletPerformanceEvent, RefreshWalletsEvent, ClearWalletErrorEvent>;

struct WalletInitial {
  bool operator==(const WalletInitial&) const = default;
};
struct WalletLoading {
  bool operator==(const WalletLoading&) const = default;
};
struct WalletLoaded {
  WalletsByType wallets;
  std::optional<WalletPerformance> summary;
  // The answer of the last lookup (one wallet is a list of one); none after a load.
  std::optional<QList<WalletEntity>> selection;

  bool operator==(const WalletLoaded&) const = default;
};
struct WalletError {
  QString message;
  bool operator==(const WalletError&) const = default;
};
using WalletState = std::variant<WalletInitial, WalletLoading, WalletLoaded, WalletError>;

struct WalletUseCases {
  std::shared_ptr<GetWalletsUseCase> getWallets;
  std::shared_ptr<GetWalletsByTypeUseCase> getWalletsByType;
  std::shared_ptr<GetWalletUseCase> getWallet;
  std::shared_ptr<GetWalletByIdUseCase> getWalletById;
  std::shared_ptr<GetWalletPerformanceUseCase> getWalletPerformance;
};

class WalletBloc : public Bloc<WalletEvent, WalletState> {
 public:
  explicit WalletBloc(WalletUseCases useCases, QObject* parent = nullptr);

  const WalletsByType& wallets() const { return wallets_; }
  const std::optional<WalletPerformance>& summary() const { return summary_; }

 protected:
  QCoro::Task<void> handle(WalletEvent event) override;

 private:
  QCoro::Task<void> onGetWallets();
  QCoro::Task<void> onGetWalletPerformance();
  QCoro::Task<void> onRefreshWallets();
  void onClearWalletError();
  // The lookups' common end: their answer as the selection, or their failure.
  void showSelection(const Result<QList<WalletEntity>>& answer);
  bool isLoaded() const { return std::holds_alternative<WalletLoaded>(state()); }
  WalletLoaded loaded(std::optional<QList<WalletEntity>> selection = std::nullopt) const;

  WalletUseCases useCases_;
  WalletsByType wallets_;
  std::optional<WalletPerformance> summary_;
};

}  // namespace qv::wallet
