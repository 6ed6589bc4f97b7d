/*
 * Turns blog events into states by calling the remote source and collecting its answers in
 * members. Posts are replaced by a first-page load and extended by each further page, while
 * categories, tags and authors are loaded apart and joined to the posts when a loaded state is
 * built. Each request runs through one helper that turns exceptions into text, so a handler
 * decides whether to show the failure or drop it. Events without a request behind them end in a
 * fixed error or change nothing.
 */
#include "features/blog/presentation/blog_bloc.h"

#include <algorithm>
#include <limits>

#include "core/errors/exception_text.h"

namespace qv {

namespace {

const QString kSinglePostUnavailable = QStringLiteral("Blog posts cannot be opened one by one yet");
const QString kAuthorListUnavailable = QStringLiteral("Blog authors cannot be listed yet");
const QString kAuthorDetailUnavailable = QStringLiteral("Blog author details cannot be loaded yet");

// Page 3 of 3 is the last and page 1 of 3 is not. Using >= also ends paging when the total is 0 or
// lies below the current page.
bool blogLastPage(const BlogPaginationEntity& p) {
  return p.currentPage >= p.totalPages;
}

// Runs `load`; a failure gives its text, a success none.
template <class T>
QCoro::Task<std::optional<QString>> blogAttempt(QCoro::Task<T> load, T& into) {
  // The wait must sit inside the try, since the load's exception comes out there. `into` is
  // assigned only on success; it refers to a local of the awaiting handler, which stays alive
  // until this task ends.
  try {
    into = co_await std::move(load);
  } catch (const std::exception& e) {
    co_return errorMessageText(e);
  } catch (...) {
    co_return QStringLiteral("Unknown error");
  }
  co_return std::nullopt;
}

// Copies the entity part of each model. Nothing is lost, as the models add functions but no
// fields. Entity cannot be deduced from the argument, so callers name both types.
template <class Model, class Entity>
QList<Entity> blogEntities(const QList<Model>& models) {
  return QList<Entity>(models.begin(), models.end());
}

}  // namespace

BlogBloc::BlogBloc(std::shared_ptr<BlogRemoteDataSource> remote) : Bloc(BlogInitial{}), remote_(std::move(remote)) {}

// Takes the lists from the members and only the pagination from the caller, so side lists that
// arrived earlier appear with the next posts shown.
BlogPostsLoaded BlogBloc::postsLoaded(const BlogPaginationEntity& pagination) const {
  return BlogPostsLoaded{posts_, pagination, categories_, tags_, authors_, blogLastPage(pagination)};
}

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

QCoro::Task<void> BlogBloc::handle(BlogEvent event) {
  if (std::holds_alternative<BlogLoadPostsRequested>(event)) {
    co_await loadFirstPage();
  } else if (std::holds_alternative<BlogLoadMoreRequested>(event)) {
    co_await loadMore();
  } else if (std::holds_alternative<BlogRefreshRequested>(event)) {
    // Goes back through add as an ordinary load event; the handler does not read its page or
    // refresh values.
    add(BlogLoadPostsRequested{.page = 1, .refresh = true});
  } else if (std::holds_alternative<BlogLoadCategoriesRequested>(event)) {
    co_await loadCategories();
  } else if (std::holds_alternative<BlogLoadTagsRequested>(event)) {
    co_await loadTags();
  } else if (std::holds_alternative<BlogLoadAuthorsRequested>(event)) {
    co_await loadAuthors();
  } else if (std::holds_alternative<BlogLoadPostRequested>(event)) {
    emitState(BlogLoading{});
    emitState(BlogError{ServerFailure(kSinglePostUnavailable)});
  }
  // Comments, search and new comments: no request exists; nothing is shown.
}

QCoro::Task<void> BlogBloc::loadFirstPage() {
  emitState(BlogLoading{});
  currentPage_ = 1;
  // Cleared before the request, so a failed first page leaves no old posts behind. The side lists
  // are kept.
  posts_.clear();
  categoryFilter_.reset();
  tagFilter_.reset();
  searchFilter_.reset();
  BlogPostsResponseModel page;
  if (auto failed = co_await blogAttempt(remote_->getPosts(1), page)) {
    emitState(BlogError{ServerFailure(*failed)});
    co_return;
  }
  posts_ = std::move(page.posts);
  // The page number comes from the answer, not from the request, and the next loadMore counts on
  // from it.
  currentPage_ = page.pagination.currentPage;
  emitState(postsLoaded(page.pagination));
}

QCoro::Task<void> BlogBloc::loadMore() {
  const auto* shown = std::get_if<BlogPostsLoaded>(&state());
  // Goes on only from a loaded state with pages left. A second request during BlogLoadingMore
  // finds another state and ends here, so the same page is not fetched twice.
  if (!shown || shown->hasReachedMax) co_return;
  // `shown` points into the held state, so its lists are copied before the new state is emitted
  // and it is not used afterwards.
  emitState(BlogLoadingMore{shown->posts, shown->pagination, shown->categories, shown->tags, shown->authors});
  // After page 2 this asks for 3. The sum is made in 64 bits and capped at the largest int, so the
  // cast cannot change its value.
  const int next = static_cast<int>(std::min<qint64>(currentPage_ + 1, std::numeric_limits<int>::max()));
  BlogPostsResponseModel page;
  // On failure the posts and page number held so far stay as they are, but BlogError is shown in
  // place of the list.
  if (auto failed = co_await blogAttempt(remote_->getPosts(next), page)) {
    emitState(BlogError{ServerFailure(*failed)});
    co_return;
  }
  posts_.append(page.posts);
  currentPage_ = page.pagination.currentPage;
  emitState(postsLoaded(page.pagination));
}

QCoro::Task<void> BlogBloc::loadCategories() {
  QList<BlogCategoryModel> loaded;
  // A returned text means failure; the categories held before are kept.
  if (co_await blogAttempt(remote_->getCategories(), loaded)) co_return;  // not shown
  categories_ = blogEntities<BlogCategoryModel, BlogCategoryEntity>(loaded);
  // The state is read after the wait, as it may have changed meanwhile. If no posts are shown, the
  // list waits in the member for the next postsLoaded.
  if (const auto* shown = std::get_if<BlogPostsLoaded>(&state())) {
    emitState(shown->copyWith(categories_, std::nullopt, std::nullopt));
  }
}

QCoro::Task<void> BlogBloc::loadTags() {
  QList<BlogTagModel> loaded;
  if (co_await blogAttempt(remote_->getTags(), loaded)) co_return;
  tags_ = blogEntities<BlogTagModel, BlogTagEntity>(loaded);
  if (const auto* shown = std::get_if<BlogPostsLoaded>(&state())) {
    // The empty options leave the shown categories and authors untouched.
    emitState(shown->copyWith(std::nullopt, tags_, std::nullopt));
  }
}

QCoro::Task<void> BlogBloc::loadAuthors() {
  QList<BlogAuthorModel> loaded;
  // The list comes from the top authors request; a failure keeps the earlier one.
  if (co_await blogAttempt(remote_->getTopAuthors(), loaded)) co_return;
  authors_ = blogEntities<BlogAuthorModel, BlogAuthorEntity>(loaded);
  if (const auto* shown = std::get_if<BlogPostsLoaded>(&state())) {
    emitState(shown->copyWith(std::nullopt, std::nullopt, authors_));
  }
}

AuthorsBloc::AuthorsBloc(std::shared_ptr<BlogRemoteDataSource> remote)
    : Bloc(AuthorsInitial{}), remote_(std::move(remote)) {}

// Nothing is awaited here. The closing co_return also serves the branch that emits nothing.
QCoro::Task<void> AuthorsBloc::handle(AuthorsEvent event) {
  if (std::holds_alternative<AuthorsRequested>(event)) {
    emitState(AuthorsLoading{});
    emitState(AuthorsError{ServerFailure(kAuthorListUnavailable)});
  } else if (std::holds_alternative<AuthorDetailRequested>(event)) {
    emitState(AuthorsLoading{});
    emitState(AuthorsError{ServerFailure(kAuthorDetailUnavailable)});
  }
  // Applying: no request exists; nothing is shown.
  co_return;
}

}  // namespace qv
