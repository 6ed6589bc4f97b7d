#pragma once
// The P2P market overview: statistics, highlighted offers and the most traded
// currencies, loaded together and shown only when all three arrived.

#include <QList>
#include <memory>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_market_usecases.h"

namespace qv::p2p {

struct P2PMarketRequested {
  bool operator==(const P2PMarketRequested&) const = default;
};
struct P2PMarketRetryRequested {
  bool operator==(const P2PMarketRetryRequested&) const = default;
};
using P2PMarketEvent = std::variant<P2PMarketRequested, P2PMarketRetryRequested>;

struct P2PMarketInitial {
  bool operator==(const P2PMarketInitial&) const = default;
};
struct P2PMarketLoading {
  bool operator==(const P2PMarketLoading&) const = default;
};
struct P2PMarketLoaded {
  P2PMarketStatsEntity stats;
  QList<P2PMarketHighlightEntity> highlights;
  QList<P2PTopCryptoEntity> topCryptos;
  bool operator==(const P2PMarketLoaded&) const = default;
};
struct P2PMarketError {
  Failure failure;
  bool operator==(const P2PMarketError&) const = default;
};
using P2PMarketState = std::variant<P2PMarketInitial, P2PMarketLoading, P2PMarketLoaded, P2PMarketError>;

// A request starts the three loads at once and waits for all; any failure shows
// as P2PMarketError with the first in the order statistics, highlights, top
// currencies. Retry adds a new request.
class P2PMarketBloc : public Bloc<P2PMarketEvent, P2PMarketState> {
  Q_OBJECT
 public:
  P2PMarketBloc(std::shared_ptr<GetP2PMarketStatsUseCase> stats,
                std::shared_ptr<GetP2PMarketHighlightsUseCase> highlights,
                std::shared_ptr<GetP2PTopCryptosUseCase> topCryptos);

 protected:
  QCoro::Task<void> handle(P2PMarketEvent event) override;

 private:
  QCoro::Task<void> load();

  std::shared_ptr<GetP2PMarketStatsUseCase> stats_;
  std::shared_ptr<GetP2PMarketHighlightsUseCase> highlights_;
  std::shared_ptr<GetP2PTopCryptosUseCase> topCryptos_;
};

}  // namespace qv::p2p
