#pragma once
// The blog reader's state holder: the first page of posts, further pages,
// refresh, and the side lists of categories, tags and top authors (held, and
// shown with the posts once they are loaded; their failures are not shown).
//
// Single posts, comments, search and new comments have no request yet: loading a
// post ends in BlogError ("Blog posts cannot be opened one by one yet"); the
// others show nothing.

#include <memory>

#include "core/state/state_holder.h"
#include "features/blog/data/datasources/blog_remote_data_source.h"
#include "features/blog/presentation/blog_event.h"
#include "features/blog/presentation/blog_state.h"

namespace qv {

class BlogBloc : public Bloc<BlogEvent, BlogState> {
  Q_OBJECT
 public:
  explicit BlogBloc(std::shared_ptr<BlogRemoteDataSource> remote);

 protected:
  QCoro::Task<void> handle(BlogEvent event) override;

 private:
  QCoro::Task<void> loadFirstPage();
  QCoro::Task<void> loadMore();
  QCoro::Task<void> loadCategories();
  QCoro::Task<void> loadTags();
  QCoro::Task<void> loadAuthors();
  BlogPostsLoaded postsLoaded(const BlogPaginationEntity& pagination) const;

  std::shared_ptr<BlogRemoteDataSource> remote_;
  qint64 currentPage_ = 1;
  QList<BlogPostEntity> posts_;
  QList<BlogCategoryEntity> categories_;
  QList<BlogTagEntity> tags_;
  QList<BlogAuthorEntity> authors_;
  std::optional<QString> categoryFilter_;
  std::optional<QString> tagFilter_;
  std::optional<QString> searchFilter_;
};

// Takes requests for the author list, one author's details and an application to
// become an author. None has a request yet: the first two end in AuthorsError
// ("Blog authors cannot be listed yet", "Blog author details cannot be loaded
// yet"); applying shows nothing.
class AuthorsBloc : public Bloc<AuthorsEvent, AuthorsState> {
  Q_OBJECT
 public:
  explicit AuthorsBloc(std::shared_ptr<BlogRemoteDataSource> remote);

 protected:
  QCoro::Task<void> handle(AuthorsEvent event) override;

 private:
  [[maybe_unused]] std::shared_ptr<BlogRemoteDataSource> remote_;  // for the requests to come
};

}  // namespace qv
