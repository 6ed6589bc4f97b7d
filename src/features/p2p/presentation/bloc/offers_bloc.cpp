/*
 * Drives a paged offer list, with its search, popular offers, single offer and guided matching,
 * and a separate detail view of one offer. Events that need no wait are dealt with in handle() or
 * queued as another event; the rest go through request() to a loader, which emits a loading state,
 * waits, then emits the result or an error. lastLoaded_ links the list functions: load() and
 * loadMore() store the full list there through showLoaded(), and search() filters it without a new
 * request.
 */
#include "features/p2p/presentation/bloc/offers_bloc.h"

#include "core/utils/append_unlisted.h"

namespace qv::p2p {

namespace {

const QString kNoOffersMessage = QStringLiteral("No offers found");
constexpr int kOffersListPageSize = 20;
constexpr int kPopularOffersLimit = 10;

// Both load() and loadMore() build their request here, because pages only join up when size and
// sort stay the same: at 20 a page, page 3 continues with offers 41 to 60.
GetOffersParams offersPageParams(qint64 page) {
  return {static_cast<int>(page), kOffersListPageSize, QStringLiteral("createdAt"), QStringLiteral("desc")};
}

// The embedded trader's first and last name.
QString traderNameOf(const P2POfferEntity& offer) {
  if (!offer.user) return {};
  const QString first = json::text(json::find(*offer.user, "firstName"));
  const QString last = json::text(json::find(*offer.user, "lastName"));
  // Trimming removes the joining space when one name is missing and leaves an empty string when
  // both are.
  return (first + QLatin1Char(' ') + last).trimmed();
}

// The offers a pull-to-refresh leaves listed until the first page comes: those of
// the list, also when an error shows them.
QList<P2POfferEntity> offersListed(const OffersState& state) {
  if (const auto* loaded = std::get_if<OffersLoaded>(&state)) return loaded->offers;
  if (const auto* error = std::get_if<OffersError>(&state)) return error->offers;
  return {};
}

// The needle must already be in lower case, since only the offer's texts are lowered here. An
// empty needle would match every offer; search() handles that case before calling.
bool offerHolds(const P2POfferEntity& offer, const QString& needle) {
  return offer.currency.toLower().contains(needle) || traderNameOf(offer).toLower().contains(needle);
}

}  // namespace

// The holders live until their handlers finish (destroyWhenIdle), so members are
// safe to read after a wait. Tasks are named before each wait: g++ 12
// mis-destroys temporaries inside a co_await expression.

OffersBloc::OffersBloc(std::shared_ptr<GetOffersUseCase> getOffers, std::shared_ptr<GetOfferByIdUseCase> getOffer,
                       std::shared_ptr<GetPopularOffersUseCase> getPopular,
                       std::shared_ptr<GuidedMatchingUseCase> match)
    : Bloc(OffersInitial{}),
      getOffers_(std::move(getOffers)),
      getOffer_(std::move(getOffer)),
      getPopular_(std::move(getPopular)),
      match_(std::move(match)) {}

QCoro::Task<void> OffersBloc::handle(OffersEvent event) {
  if (std::holds_alternative<OffersRefreshRequested>(event)) {
    add(OffersLoadRequested{QStringLiteral("newest"), 1, kOffersListPageSize, true});
  } else if (std::holds_alternative<OffersFiltersClearRequested>(event)) {
    filters_.reset();
    searchQuery_.reset();
    add(OffersLoadRequested{});
  } else if (const auto* searched = std::get_if<OffersSearchRequested>(&event)) {
    search(searched->query);
  } else if (std::holds_alternative<OffersRetryRequested>(event)) {
    retry();
  } else {
    auto work = request(event);
    co_await std::move(work);
  }
}

// A plain function, not a coroutine: it picks a loader and returns that loader's task. The loaders
// take their arguments by value, so their tasks hold no reference to the event.
QCoro::Task<void> OffersBloc::request(const OffersEvent& event) {
  // The pointer named load hides the member function in this statement, hence this->.
  if (const auto* load = std::get_if<OffersLoadRequested>(&event)) return this->load(load->refresh, OffersFilters{});
  if (const auto* applied = std::get_if<OffersFiltersApplied>(&event)) return load(false, applied->filters);
  if (const auto* one = std::get_if<OfferLoadByIdRequested>(&event)) return loadOne(one->offerId);
  if (const auto* popular = std::get_if<PopularOffersLoadRequested>(&event)) return loadPopular(popular->limit);
  if (const auto* matching = std::get_if<offers::GuidedMatchingRequested>(&event))
    return findMatches(matching->criteria);
  // Whatever no branch above or in handle() has claimed is taken as a request for the next page,
  // so a new event type needs its own branch.
  return loadMore();
}

QCoro::Task<void> OffersBloc::load(bool refresh, OffersFilters filters) {
  // Taken before emitState() replaces the state it is read from. OffersError hands these offers
  // back, so a failed refresh keeps the list on show.
  const QList<P2POfferEntity> shown = refresh ? offersListed(state()) : QList<P2POfferEntity>();
  if (const auto* loaded = std::get_if<OffersLoaded>(&state()); refresh && loaded)
    emitState(loaded->refreshing());
  else
    emitState(OffersLoading{refresh, false, shown});
  filters_ = std::move(filters);
  auto request = getOffers_->call(offersPageParams(1));
  Result<P2POffersResponse> page = co_await std::move(request);
  if (!page) {
    emitState(OffersError{page.error(), shown, true});
    co_return;
  }
  // Clearing lastLoaded_ keeps a later search from finding offers of an earlier list. A failed
  // request, by contrast, leaves it searchable.
  if (page->data.isEmpty()) {
    lastLoaded_.reset();
    emitState(OffersEmpty{kNoOffersMessage, filters_});
    co_return;
  }
  // The reference stays valid although the data is moved out in the next statement, because only
  // that member of the page is moved.
  const P2PPagination& p = page->pagination;
  showLoaded({std::move(page->data), p.hasNextPage, p.currentPage, p.totalItems, filters_, false});
}

QCoro::Task<void> OffersBloc::loadMore() {
  const auto* loaded = std::get_if<OffersLoaded>(&state());
  // Search results stop here too, as search() clears hasNextPage. So does a repeated request while
  // the state is still OffersLoading, which keeps one page from being fetched twice.
  if (!loaded || !loaded->hasNextPage) co_return;
  // The list and page number are copied first because loaded points into the state that
  // emitState() is about to replace.
  QList<P2POfferEntity> offers = loaded->offers;
  const qint64 nextPage = loaded->currentPage + 1;
  emitState(OffersLoading{false, true, offers});
  auto request = getOffers_->call(offersPageParams(nextPage));
  Result<P2POffersResponse> page = co_await std::move(request);
  if (!page) {
    emitState(OffersError{page.error(), std::move(offers), true});
    co_return;
  }
  // With the newest first, an offer created between two requests shifts the others by one, so the
  // last offer of page 1 can come again at the top of page 2.
  appendUnlisted(offers, page->data);
  const P2PPagination& p = page->pagination;
  showLoaded({std::move(offers), p.hasNextPage, p.currentPage, p.totalItems, filters_, false});
}

// Only full lists pass through here. Search results are emitted directly, so they do not replace
// the list that later searches start from.
void OffersBloc::showLoaded(OffersLoaded loaded) {
  lastLoaded_ = loaded;
  emitState(std::move(loaded));
}

void OffersBloc::search(const QString& query) {
  searchQuery_ = query;
  if (!lastLoaded_) return;  // nothing loaded to look through
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) {
    emitState(*lastLoaded_);
    return;
  }
  // Filtering starts from the full list, not from the results on show, so shortening the query
  // from "btc" to "b" can bring offers back.
  OffersLoaded found = *lastLoaded_;
  found.offers.clear();
  for (const P2POfferEntity& offer : lastLoaded_->offers)
    if (offerHolds(offer, needle)) found.offers.append(offer);
  // The search looks only through what is loaded: no further page is offered.
  found.hasNextPage = false;
  if (found.offers.isEmpty())
    emitState(OffersEmpty{kNoOffersMessage, filters_});
  else
    emitState(std::move(found));
}

// A failed later page also starts again from page 1. In states other than these two errors a retry
// does nothing.
void OffersBloc::retry() {
  if (std::holds_alternative<OffersError>(state()))
    add(OffersLoadRequested{});
  else if (std::holds_alternative<PopularOffersError>(state()))
    add(PopularOffersLoadRequested{kPopularOffersLimit});
}

QCoro::Task<void> OffersBloc::loadPopular(int limit) {
  emitState(PopularOffersLoading{});
  auto request = getPopular_->call({limit});
  Result<QList<P2POfferEntity>> offers = co_await std::move(request);
  if (offers)
    emitState(PopularOffersLoaded{std::move(*offers)});
  else
    emitState(PopularOffersError{offers.error()});
}

// Shares the list's loading and error states but leaves lastLoaded_ alone, so an empty search can
// still bring the list back afterwards.
QCoro::Task<void> OffersBloc::loadOne(QString offerId) {
  emitState(OffersLoading{false, false, {}});
  auto request = getOffer_->call({std::move(offerId)});
  Result<P2POfferEntity> offer = co_await std::move(request);
  if (offer)
    emitState(OfferByIdLoaded{std::move(*offer)});
  else
    emitState(OffersError{offer.error(), {}, true});
}

QCoro::Task<void> OffersBloc::findMatches(GuidedMatchingParams criteria) {
  emitState(OffersLoading{false, false, {}});
  auto request = match_->call(std::move(criteria));
  Result<GuidedMatchingResponse> found = co_await std::move(request);
  if (found)
    emitState(OffersMatched{std::move(*found)});
  else
    emitState(OffersError{found.error(), {}, true});
}

OfferDetailBloc::OfferDetailBloc(std::shared_ptr<GetOfferByIdUseCase> getOffer)
    : Bloc(OfferDetailInitial{}), getOffer_(std::move(getOffer)) {}

QCoro::Task<void> OfferDetailBloc::handle(OfferDetailEvent event) {
  if (const auto* requested = std::get_if<OfferDetailRequested>(&event))
    offerId_ = requested->offerId;
  else if (!std::holds_alternative<OfferDetailError>(state()))
    co_return;  // a retry follows a failure only
  // This copy identifies the request after the wait: if offer A is requested and then B before A's
  // reply, offerId_ holds B and A's reply is dropped, whether it succeeded or failed.
  const QString offerId = offerId_;
  emitState(OfferDetailLoading{});
  auto request = getOffer_->call({offerId});
  Result<P2POfferEntity> offer = co_await std::move(request);
  if (offerId != offerId_) co_return;  // another offer was asked for meanwhile
  if (offer)
    emitState(OfferDetailLoaded{std::move(*offer)});
  else
    emitState(OfferDetailError{offer.error()});
}

}  // namespace qv::p2p
