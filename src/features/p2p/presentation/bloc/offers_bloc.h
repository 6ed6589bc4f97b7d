#pragma once
// The browsable list of P2P offers (newest first, page by page, with refresh,
// retry, filters, a search over what is loaded, popular offers and guided
// matching) and the detail of one offer.

#include <QList>
#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_matching_usecases.h"
#include "features/p2p/domain/usecases/p2p_offer_usecases.h"

namespace qv::p2p {

// The criteria of the list shown. "newest" is asked as "createdAt", "desc".
struct OffersFilters {
  QString sortBy = QStringLiteral("newest");
  bool operator==(const OffersFilters&) const = default;
};

struct OffersLoadRequested {
  QString sortBy = QStringLiteral("newest");
  int page = 1;
  int limit = 20;
  bool refresh = false;
  bool operator==(const OffersLoadRequested&) const = default;
};
struct OffersLoadMoreRequested {
  bool operator==(const OffersLoadMoreRequested&) const = default;
};
struct OffersRefreshRequested {
  bool operator==(const OffersRefreshRequested&) const = default;
};
// Keeps `filters` and loads the first page again.
struct OffersFiltersApplied {
  OffersFilters filters;
  bool operator==(const OffersFiltersApplied&) const = default;
};
struct OffersFiltersClearRequested {
  bool operator==(const OffersFiltersClearRequested&) const = default;
};
// Shows the loaded offers whose currency or trader's name holds `query` (any
// case); an empty query shows them all again.
struct OffersSearchRequested {
  QString query;
  bool operator==(const OffersSearchRequested&) const = default;
};
struct OfferLoadByIdRequested {
  QString offerId;
  bool operator==(const OfferLoadByIdRequested&) const = default;
};
struct PopularOffersLoadRequested {
  int limit = 10;
  bool operator==(const PopularOffersLoadRequested&) const = default;
};
struct OffersRetryRequested {
  bool operator==(const OffersRetryRequested&) const = default;
};
namespace offers {
struct GuidedMatchingRequested {
  GuidedMatchingParams criteria;
  bool operator==(const GuidedMatchingRequested&) const = default;
};
}  // namespace offers
using OffersEvent =
    std::variant<OffersLoadRequested, OffersLoadMoreRequested, OffersRefreshRequested, OffersFiltersApplied,
                 OffersFiltersClearRequested, OffersSearchRequested, OfferLoadByIdRequested, PopularOffersLoadRequested,
                 OffersRetryRequested, offers::GuidedMatchingRequested>;

struct OffersInitial {
  bool operator==(const OffersInitial&) const = default;
};
struct OffersLoading {
  bool isRefreshing = false;
  bool isLoadingMore = false;
  QList<P2POfferEntity> offers;  // already shown
  bool operator==(const OffersLoading&) const = default;
};
struct OffersLoaded {
  QList<P2POfferEntity> offers;
  bool hasNextPage = false;
  qint64 currentPage = 0;
  qint64 totalItems = 0;
  std::optional<OffersFilters> filters;
  bool isRefreshing = false;
  bool operator==(const OffersLoaded&) const = default;

  OffersLoaded refreshing() const {
    OffersLoaded copy = *this;
    copy.isRefreshing = true;
    return copy;
  }
};
struct OffersEmpty {
  QString message;
  std::optional<OffersFilters> filters;
  bool operator==(const OffersEmpty&) const = default;
};
struct OffersError {
  Failure failure;
  QList<P2POfferEntity> offers;  // shown before the failure
  bool canRetry = true;
  bool operator==(const OffersError&) const = default;
};
struct PopularOffersLoading {
  bool operator==(const PopularOffersLoading&) const = default;
};
struct PopularOffersLoaded {
  QList<P2POfferEntity> offers;
  bool operator==(const PopularOffersLoaded&) const = default;
};
struct PopularOffersError {
  Failure failure;
  bool operator==(const PopularOffersError&) const = default;
};
// One offer looked up by its id.
struct OfferByIdLoaded {
  P2POfferEntity offer;
  bool operator==(const OfferByIdLoaded&) const = default;
};
// The offers guided matching found.
struct OffersMatched {
  GuidedMatchingResponse response;
  bool operator==(const OffersMatched&) const = default;
};
using OffersState =
    std::variant<OffersInitial, OffersLoading, OffersLoaded, OffersEmpty, OffersError, PopularOffersLoading,
                 PopularOffersLoaded, PopularOffersError, OfferByIdLoaded, OffersMatched>;

// Every load asks page 1 of 20, newest first; load-more asks the next page of a
// loaded list that has one and appends the offers not listed yet. A failed
// load-more or refresh keeps the offers listed in OffersError, and a refresh
// keeps them shown while it waits. A retry reloads after OffersError and
// PopularOffersError only.
class OffersBloc : public Bloc<OffersEvent, OffersState> {
  Q_OBJECT
 public:
  OffersBloc(std::shared_ptr<GetOffersUseCase> getOffers, std::shared_ptr<GetOfferByIdUseCase> getOffer,
             std::shared_ptr<GetPopularOffersUseCase> getPopular, std::shared_ptr<GuidedMatchingUseCase> match);

  const std::optional<OffersFilters>& filters() const { return filters_; }
  const std::optional<QString>& searchQuery() const { return searchQuery_; }

 protected:
  QCoro::Task<void> handle(OffersEvent event) override;

 private:
  // The handler of an event that asks the backend.
  QCoro::Task<void> request(const OffersEvent& event);
  QCoro::Task<void> load(bool refresh, OffersFilters filters);
  QCoro::Task<void> loadMore();
  QCoro::Task<void> loadPopular(int limit);
  QCoro::Task<void> loadOne(QString offerId);
  QCoro::Task<void> findMatches(GuidedMatchingParams criteria);
  void search(const QString& query);
  void retry();
  // Shows `loaded` and keeps it as the list a search looks through.
  void showLoaded(OffersLoaded loaded);

  std::shared_ptr<GetOffersUseCase> getOffers_;
  std::shared_ptr<GetOfferByIdUseCase> getOffer_;
  std::shared_ptr<GetPopularOffersUseCase> getPopular_;
  std::shared_ptr<GuidedMatchingUseCase> match_;
  std::optional<OffersFilters> filters_;
  std::optional<QString> searchQuery_;
  std::optional<OffersLoaded> lastLoaded_;
};

struct OfferDetailRequested {
  QString offerId;
  bool operator==(const OfferDetailRequested&) const = default;
};
struct OfferDetailRetryRequested {
  bool operator==(const OfferDetailRetryRequested&) const = default;
};
using OfferDetailEvent = std::variant<OfferDetailRequested, OfferDetailRetryRequested>;

struct OfferDetailInitial {
  bool operator==(const OfferDetailInitial&) const = default;
};
struct OfferDetailLoading {
  bool operator==(const OfferDetailLoading&) const = default;
};
struct OfferDetailLoaded {
  P2POfferEntity offer;
  bool operator==(const OfferDetailLoaded&) const = default;
};
struct OfferDetailError {
  Failure failure;
  bool operator==(const OfferDetailError&) const = default;
};
using OfferDetailState = std::variant<OfferDetailInitial, OfferDetailLoading, OfferDetailLoaded, OfferDetailError>;

// A request loads the offer; a retry loads it again, after a failure only.
class OfferDetailBloc : public Bloc<OfferDetailEvent, OfferDetailState> {
  Q_OBJECT
 public:
  explicit OfferDetailBloc(std::shared_ptr<GetOfferByIdUseCase> getOffer);

 protected:
  QCoro::Task<void> handle(OfferDetailEvent event) override;

 private:
  std::shared_ptr<GetOfferByIdUseCase> getOffer_;
  QString offerId_;
};

}  // namespace qv::p2p
