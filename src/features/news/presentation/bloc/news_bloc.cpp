/*
 * Turns the page's events into fetches and the fetched lists into states. The loading methods
 * answer from a stored list while it is fresh; otherwise they fetch, store the result with its
 * time and emit a list state. Refresh, load more and category changes share fetching_, which marks
 * the lists being fetched; bookmark changes write bookmarkedIds_ and then reissue the shown state.
 * Code after a co_await has to read the members again, because other events may have changed them
 * during the wait.
 */
#include "features/news/presentation/bloc/news_bloc.h"

#include <QScopeGuard>

#include "core/utils/append_unlisted.h"
#include "features/news/domain/repositories/news_repository.h"
#include "features/news/domain/usecases/get_latest_news_usecase.h"
#include "features/news/domain/usecases/get_news_categories_usecase.h"
#include "features/news/domain/usecases/get_trending_news_usecase.h"
#include "features/news/domain/usecases/search_news_usecase.h"

namespace qv {

namespace {

// Stands for no category in categoryNews_ and categoryFetchedAt_. fetching_ uses the empty string
// for that instead.
const QString kAllCategoriesKey = QStringLiteral("all");

QStringList idsOfNews(const QList<NewsEntity>& news) {
  QStringList ids;
  ids.reserve(news.size());
  for (const NewsEntity& n : news) ids.append(n.id);
  return ids;
}

// Joins several lambdas into one overload set for std::visit; the template arguments are deduced
// from the braces. A lambda for a named state wins over the generic one, which takes the rest.
template <class... Ts>
struct NewsStateVisitor : Ts... {
  using Ts::operator()...;
};

}  // namespace

NewsBloc::NewsBloc(std::shared_ptr<GetLatestNewsUseCase> latest, std::shared_ptr<GetTrendingNewsUseCase> trending,
                   std::shared_ptr<SearchNewsUseCase> search, std::shared_ptr<GetNewsCategoriesUseCase> categories,
                   std::shared_ptr<NewsRepository> repository, Clock& clock)
    : Bloc(NewsInitial{}),
      latest_(std::move(latest)),
      trending_(std::move(trending)),
      search_(std::move(search)),
      categories_(std::move(categories)),
      repository_(std::move(repository)),
      clock_(clock) {
  // Started in the body, once the members are set, because the coroutine uses repository_ and
  // clock_.
  start(initializeBookmarkedIds());
}

QCoro::Task<void> NewsBloc::handle(NewsEvent event) {
  // The pointers look into event, which is a by-value parameter and so lives in this coroutine's
  // frame until the awaited method is done.
  if (auto* e = std::get_if<NewsSearchRequested>(&event)) co_return co_await search(e->query);
  if (auto* e = std::get_if<NewsCategoryChanged>(&event)) co_return co_await changeCategory(e->category);
  if (auto* e = std::get_if<NewsBookmarkRequested>(&event)) co_return co_await bookmark(e->newsId);
  if (auto* e = std::get_if<NewsRemoveBookmarkRequested>(&event)) co_return co_await removeBookmark(e->newsId);
  if (auto* e = std::get_if<NewsTabChanged>(&event)) co_return changeTab(e->tabIndex);
  if (std::holds_alternative<NewsLoadRequested>(event)) co_return co_await load();
  if (std::holds_alternative<NewsRefreshRequested>(event)) co_return co_await refresh();
  if (std::holds_alternative<NewsLoadMoreRequested>(event)) co_return co_await loadMore();
  if (std::holds_alternative<NewsCategoriesLoadRequested>(event)) co_return co_await loadCategories();
  if (std::holds_alternative<NewsLoadBookmarkedRequested>(event)) co_return co_await loadBookmarked();
  if (std::holds_alternative<NewsLoadTrendingRequested>(event)) co_return co_await loadTrending();
}

// A list never fetched has no stamp and is not fresh. At an age of exactly 300,000 ms the list is
// stale; at 299,999 ms it is still reused.
bool NewsBloc::isFresh(const std::optional<qint64>& stampMs) const {
  return stampMs && clock_.nowMs() - *stampMs < kFreshForMs;
}

bool NewsBloc::isCategoryFresh(const QString& key) const {
  const auto it = categoryFetchedAt_.constFind(key);
  return it != categoryFetchedAt_.cend() && isFresh(*it);
}

// Used for the latest list and for category lists alike; selectedCategory_ must be set before the
// call, as it is read here. The fixed false ends a refresh indicator.
void NewsBloc::emitLatestView(const QList<NewsEntity>& news, bool hasReachedMax) {
  emitState(NewsLoaded{news, categoryList_, selectedCategory_, hasReachedMax, false, bookmarkedIds_});
}

QCoro::Task<void> NewsBloc::initializeBookmarkedIds() {
  const auto result = co_await repository_->getBookmarkedNews();
  if (!result) co_return;
  bookmarkedNews_ = *result;
  bookmarkedIds_ = idsOfNews(*result);
  bookmarkedFetchedAt_ = clock_.nowMs();
  // A list shown before the ids arrived is shown again with its marks.
  updateBookmarkedState();
}

QCoro::Task<void> NewsBloc::load() {
  // An empty list is fetched again even when its stamp is fresh.
  if (!latestNews_.isEmpty() && isFresh(latestFetchedAt_)) {
    emitLatestView(latestNews_, latestHasReachedMax_);
    co_return;
  }
  emitState(NewsLoading{});
  fetching_.insert(QString());
  // Runs on every way out, the error return included. A key left behind would make refresh() and
  // loadMore() ignore this list from then on.
  const auto done = qScopeGuard([this] { fetching_.remove(QString()); });
  // Named before the wait: g++ 12 mis-destroys aggregate temporaries inside a co_await.
  const GetLatestNewsParams params{.category = std::nullopt, .limit = kPageSize, .offset = 0};
  const auto result = co_await latest_->call(params);
  if (!result) co_return emitError(result.error().message());
  latestNews_ = *result;
  latestFetchedAt_ = clock_.nowMs();
  latestOffset_ = static_cast<int>(result->size());
  // A page shorter than 20 is taken as the last: 13 articles end the list, 20 do not, so a list of
  // exactly 40 needs a third, empty page to end.
  latestHasReachedMax_ = result->size() < kPageSize;
  selectedCategory_.reset();
  emitLatestView(latestNews_, latestHasReachedMax_);
}

QCoro::Task<void> NewsBloc::refresh() {
  // Copied before the wait, so that the answer is stored under the category that was asked for
  // even if another has been chosen meanwhile.
  const std::optional<QString> category = selectedCategory_;
  const QString listKey = category.value_or(QString());
  if (fetching_.contains(listKey)) co_return;
  if (const auto* shown = std::get_if<NewsLoaded>(&state())) {
    NewsLoaded refreshing = *shown;
    refreshing.isRefreshing = true;
    emitState(std::move(refreshing));
  }
  fetching_.insert(listKey);
  const auto done = qScopeGuard([this, listKey] { fetching_.remove(listKey); });
  const GetLatestNewsParams params{.category = category, .limit = kPageSize, .offset = 0};
  const auto result = co_await latest_->call(params);
  if (!result) co_return emitError(result.error().message());
  const bool atEnd = result->size() < kPageSize;
  if (!category) {
    latestNews_ = *result;
    latestFetchedAt_ = clock_.nowMs();
    latestOffset_ = static_cast<int>(result->size());
    latestHasReachedMax_ = atEnd;
  } else {
    categoryNews_.insert(*category, *result);
    categoryFetchedAt_.insert(*category, clock_.nowMs());
    categoryOffset_ = static_cast<int>(result->size());
    categoryHasReachedMax_ = atEnd;
  }
  emitLatestView(*result, atEnd);
}

QCoro::Task<void> NewsBloc::loadMore() {
  // Search results have no further pages.
  if (std::holds_alternative<NewsSearchLoaded>(state())) co_return;
  const std::optional<QString> category = selectedCategory_;
  const QString listKey = category.value_or(QString());
  if ((category ? categoryHasReachedMax_ : latestHasReachedMax_) || fetching_.contains(listKey)) co_return;
  fetching_.insert(listKey);
  const auto done = qScopeGuard([this, listKey] { fetching_.remove(listKey); });
  const int offset = category ? categoryOffset_ : latestOffset_;
  const GetLatestNewsParams params{.category = category, .limit = kPageSize, .offset = offset};
  const auto result = co_await latest_->call(params);
  if (!result) co_return emitError(result.error().message());
  const bool atEnd = result->size() < kPageSize;
  if (!category) {
    appendUnlisted(latestNews_, *result);
    // The offset grows by the articles received, not by the length of the list: after pages of 20
    // and 20 it is 40, even if the list holds only 38.
    latestOffset_ += static_cast<int>(result->size());
    latestHasReachedMax_ = atEnd;
    emitLatestView(latestNews_, atEnd);
  } else {
    // Looked up after the wait: an insert for another category meanwhile could have moved the
    // hash's contents and left an earlier reference dangling.
    QList<NewsEntity>& list = categoryNews_[*category];
    appendUnlisted(list, *result);
    categoryOffset_ += static_cast<int>(result->size());
    categoryHasReachedMax_ = atEnd;
    emitLatestView(list, atEnd);
  }
}

QCoro::Task<void> NewsBloc::search(QString query) {
  emitState(NewsLoading{});
  const SearchNewsParams params{.query = query, .category = std::nullopt, .limit = kPageSize, .offset = 0};
  // A query that fails validation comes back here as an error too: "a" shows NewsLoading and then
  // the message about at least 2 characters.
  const auto result = co_await search_->call(params);
  if (!result) co_return emitError(result.error().message());
  if (result->isEmpty()) co_return emitState(NewsEmpty{kNoSearchMatches});
  emitState(NewsSearchLoaded{*result, query, result->size() < kPageSize, bookmarkedIds_});
}

QCoro::Task<void> NewsBloc::loadCategories() {
  if (!categoryList_.isEmpty() && isFresh(categoriesFetchedAt_)) {
    if (const auto* shown = std::get_if<NewsLoaded>(&state())) {
      NewsLoaded next = *shown;
      next.categories = categoryList_;
      emitState(std::move(next));
    }
    co_return;
  }
  const NoParams none;
  const auto result = co_await categories_->call(none);
  if (!result) co_return emitError(result.error().message());
  categoryList_ = *result;
  categoriesFetchedAt_ = clock_.nowMs();
  // Under any other state the categories wait in categoryList_ and go out with the next
  // emitLatestView().
  if (const auto* shown = std::get_if<NewsLoaded>(&state())) {
    NewsLoaded next = *shown;
    next.categories = categoryList_;
    emitState(std::move(next));
  }
}

QCoro::Task<void> NewsBloc::changeCategory(std::optional<QString> category) {
  selectedCategory_ = category;
  categoryOffset_ = 0;
  categoryHasReachedMax_ = false;
  const QString key = category.value_or(kAllCategoriesKey);
  if (categoryNews_.contains(key) && isCategoryFresh(key)) {
    const QList<NewsEntity>& cached = categoryNews_[key];
    categoryOffset_ = static_cast<int>(cached.size());
    // The paging position is worked out again from the stored list: 40 articles mean the next page
    // starts at 40, 12 mean the end was reached.
    categoryHasReachedMax_ = cached.size() < kPageSize;
    emitLatestView(cached, categoryHasReachedMax_);
    co_return;
  }
  emitState(NewsLoading{});
  // Without a category this is the same key load() uses, so a refresh or load more sees the fetch
  // that is out.
  const QString listKey = category.value_or(QString());
  fetching_.insert(listKey);
  const auto done = qScopeGuard([this, listKey] { fetching_.remove(listKey); });
  const GetLatestNewsParams params{.category = category, .limit = kPageSize, .offset = 0};
  const auto result = co_await latest_->call(params);
  if (!result) co_return emitError(result.error().message());
  categoryNews_.insert(key, *result);
  categoryFetchedAt_.insert(key, clock_.nowMs());
  categoryOffset_ = static_cast<int>(result->size());
  categoryHasReachedMax_ = result->size() < kPageSize;
  emitLatestView(*result, categoryHasReachedMax_);
}

QCoro::Task<void> NewsBloc::bookmark(QString id) {
  const auto result = co_await repository_->bookmarkNews(id);
  if (!result) co_return emitError(result.error().message());
  // Checked so that an id bookmarked twice is listed once, which lets removeBookmark() take out a
  // single entry.
  if (!bookmarkedIds_.contains(id)) bookmarkedIds_.append(id);
  updateBookmarkedState();
}

QCoro::Task<void> NewsBloc::removeBookmark(QString id) {
  const auto result = co_await repository_->removeBookmark(id);
  if (!result) co_return emitError(result.error().message());
  bookmarkedIds_.removeOne(id);
  bookmarkedNews_.removeIf([&id](const NewsEntity& n) { return n.id == id; });
  updateBookmarkedState();
}

// Visits a copy of the state, since each branch emits a new state while s still refers to the
// visited one. NewsInitial, NewsLoading, NewsEmpty and NewsError show no marks and fall to the
// last branch.
void NewsBloc::updateBookmarkedState() {
  std::visit(NewsStateVisitor{
                 [this](const NewsLoaded& s) {
                   NewsLoaded next = s;
                   next.bookmarkedIds = bookmarkedIds_;
                   emitState(std::move(next));
                 },
                 [this](const NewsSearchLoaded& s) {
                   NewsSearchLoaded next = s;
                   next.bookmarkedIds = bookmarkedIds_;
                   emitState(std::move(next));
                 },
                 [this](const NewsTrendingLoaded& s) {
                   emitState(NewsTrendingLoaded{s.news, bookmarkedIds_});
                 },
                 [this](const NewsBookmarkedLoaded& s) {
                   QList<NewsEntity> kept = s.news;
                   // A removed bookmark disappears from the bookmarks list at once. Removing the
                   // last one leaves an empty NewsBookmarkedLoaded, not NewsEmpty.
                   kept.removeIf([this](const NewsEntity& n) { return !bookmarkedIds_.contains(n.id); });
                   emitState(NewsBookmarkedLoaded{std::move(kept), bookmarkedIds_});
                 },
                 [](const auto&) {},
             },
             NewsState(state()));
}

QCoro::Task<void> NewsBloc::loadBookmarked() {
  if (!bookmarkedNews_.isEmpty() && isFresh(bookmarkedFetchedAt_)) {
    emitState(NewsBookmarkedLoaded{bookmarkedNews_, bookmarkedIds_});
    co_return;
  }
  emitState(NewsLoading{});
  const auto result = co_await repository_->getBookmarkedNews();
  if (!result) co_return emitError(result.error().message());
  bookmarkedNews_ = *result;
  bookmarkedFetchedAt_ = clock_.nowMs();
  bookmarkedIds_ = idsOfNews(*result);
  // The fields are updated first, so an empty answer also clears the marks carried by later
  // states.
  if (result->isEmpty()) co_return emitState(NewsEmpty{kNoBookmarks});
  emitState(NewsBookmarkedLoaded{*result, bookmarkedIds_});
}

QCoro::Task<void> NewsBloc::loadTrending() {
  if (!trendingNews_.isEmpty() && isFresh(trendingFetchedAt_)) {
    emitState(NewsTrendingLoaded{trendingNews_, bookmarkedIds_});
    co_return;
  }
  emitState(NewsLoading{});
  const GetTrendingNewsParams params{.limit = 10, .offset = 0};
  const auto result = co_await trending_->call(params);
  if (!result) co_return emitError(result.error().message());
  trendingNews_ = *result;
  trendingFetchedAt_ = clock_.nowMs();
  if (result->isEmpty()) co_return emitState(NewsEmpty{kNoTrending});
  emitState(NewsTrendingLoaded{*result, bookmarkedIds_});
}

void NewsBloc::changeTab(int index) {
  switch (index) {
    // The Latest and Categories tabs both start from the latest list.
    case 0:
    case 2:
      if (latestNews_.isEmpty() || !isFresh(latestFetchedAt_)) {
        // Handed back as an event because this method is not a coroutine and cannot wait for the
        // fetch.
        add(NewsLoadRequested{});
      } else {
        emitLatestView(latestNews_, latestHasReachedMax_);
      }
      return;
    case 1:
      if (!trendingNews_.isEmpty() && isFresh(trendingFetchedAt_)) {
        emitState(NewsTrendingLoaded{trendingNews_, bookmarkedIds_});
      } else {
        add(NewsLoadTrendingRequested{});
      }
      return;
    case 3:
      if (!bookmarkedNews_.isEmpty() && isFresh(bookmarkedFetchedAt_)) {
        emitState(NewsBookmarkedLoaded{bookmarkedNews_, bookmarkedIds_});
      } else {
        add(NewsLoadBookmarkedRequested{});
      }
      return;
    default:
      return;
  }
}

}  // namespace qv
