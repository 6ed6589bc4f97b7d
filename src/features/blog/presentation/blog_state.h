/*
 * Each state is a complete snapshot, so a view can draw from it without asking the state holder
 * for more. The reader goes from loading to loaded posts or an error, and from loaded posts
 * through BlogLoadingMore back to either of these. The author list goes from loading to an error.
 */
#pragma once
// States of the blog reader's and the author list's state holders; all compare by value.

#include <QList>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "features/blog/domain/entities/blog_entities.h"

namespace qv {

// Failures compare by kind, message and code.
inline bool sameBlogFailure(const Failure& a, const Failure& b) {
  // The same message with a different code counts as a different failure.
  return a.kind() == b.kind() && a.message() == b.message() && a.code() == b.code();
}

struct BlogInitial {
  bool operator==(const BlogInitial&) const = default;
};
struct BlogLoading {
  bool operator==(const BlogLoading&) const = default;
};
struct BlogPostsLoaded {
  QList<BlogPostEntity> posts;
  BlogPaginationEntity pagination;
  QList<BlogCategoryEntity> categories;
  QList<BlogTagEntity> tags;
  QList<BlogAuthorEntity> authors;
  // Set from the pagination when the state is built; loadMore does nothing while it is true.
  bool hasReachedMax = false;

  // No value keeps the current list, while an empty list replaces it: with 3 tags shown,
  // std::nullopt leaves 3 and an empty list leaves 0. Posts, pagination and hasReachedMax carry
  // over.
  BlogPostsLoaded copyWith(std::optional<QList<BlogCategoryEntity>> newCategories,
                           std::optional<QList<BlogTagEntity>> newTags,
                           std::optional<QList<BlogAuthorEntity>> newAuthors) const {
    BlogPostsLoaded copy = *this;
    if (newCategories) copy.categories = std::move(*newCategories);
    if (newTags) copy.tags = std::move(*newTags);
    if (newAuthors) copy.authors = std::move(*newAuthors);
    return copy;
  }
  bool operator==(const BlogPostsLoaded&) const = default;
};
// Keeps the posts available while the next page loads. Being a type of its own, it is also what
// makes loadMore turn away a repeated request.
struct BlogLoadingMore {
  QList<BlogPostEntity> posts;
  BlogPaginationEntity pagination;
  QList<BlogCategoryEntity> categories;
  QList<BlogTagEntity> tags;
  QList<BlogAuthorEntity> authors;
  bool operator==(const BlogLoadingMore&) const = default;
};
// Produced by no handler yet: no request for a single post exists.
struct BlogPostLoaded {
  BlogPostEntity post;
  bool operator==(const BlogPostLoaded&) const = default;
};
struct BlogError {
  // The default, with an empty message, lets the state be built without a failure.
  Failure failure = ServerFailure(QString());
  bool operator==(const BlogError& other) const { return sameBlogFailure(failure, other.failure); }
};

using BlogState = std::variant<BlogInitial, BlogLoading, BlogPostsLoaded, BlogLoadingMore, BlogPostLoaded, BlogError>;

struct AuthorsInitial {
  bool operator==(const AuthorsInitial&) const = default;
};
struct AuthorsLoading {
  bool operator==(const AuthorsLoading&) const = default;
};
struct AuthorsError {
  Failure failure = ServerFailure(QString());
  bool operator==(const AuthorsError& other) const { return sameBlogFailure(failure, other.failure); }
};

using AuthorsState = std::variant<AuthorsInitial, AuthorsLoading, AuthorsError>;

}  // namespace qv
