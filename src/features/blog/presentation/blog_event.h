#pragma once
// Events of the blog reader's and the author list's state holders; all compare by value.

#include <QString>
#include <optional>
#include <variant>

namespace qv {

// The first page of posts, whatever `page` says. The filters are cleared by every
// first-page load and read by nothing yet.
struct BlogLoadPostsRequested {
  int page = 1;
  std::optional<QString> categoryId;
  std::optional<QString> tagId;
  std::optional<QString> search;
  bool refresh = false;
  bool operator==(const BlogLoadPostsRequested&) const = default;
};
// One post by its slug: no request exists for it, so it ends in an error.
struct BlogLoadPostRequested {
  QString slug;
  bool operator==(const BlogLoadPostRequested&) const = default;
};
struct BlogLoadCategoriesRequested {
  bool operator==(const BlogLoadCategoriesRequested&) const = default;
};
struct BlogLoadTagsRequested {
  bool operator==(const BlogLoadTagsRequested&) const = default;
};
struct BlogLoadAuthorsRequested {
  bool operator==(const BlogLoadAuthorsRequested&) const = default;
};
// A post's comments: no request exists for them; nothing is shown.
struct BlogLoadCommentsRequested {
  QString postId;
  bool operator==(const BlogLoadCommentsRequested&) const = default;
};
// A search: no request exists for it; nothing is shown.
struct BlogSearchRequested {
  QString query;
  bool operator==(const BlogSearchRequested&) const = default;
};
struct BlogRefreshRequested {
  bool operator==(const BlogRefreshRequested&) const = default;
};
struct BlogLoadMoreRequested {
  bool operator==(const BlogLoadMoreRequested&) const = default;
};
// A comment on a post: no request exists for it; nothing is shown.
struct BlogAddCommentRequested {
  QString postId;
  QString content;
  bool operator==(const BlogAddCommentRequested&) const = default;
};

using BlogEvent =
    std::variant<BlogLoadPostsRequested, BlogLoadPostRequested, BlogLoadCategoriesRequested, BlogLoadTagsRequested,
                 BlogLoadAuthorsRequested, BlogLoadCommentsRequested, BlogSearchRequested, BlogRefreshRequested,
                 BlogLoadMoreRequested, BlogAddCommentRequested>;

// No request exists for any of the author events: the first two end in an error,
// applying shows nothing.
struct AuthorsRequested {
  bool operator==(const AuthorsRequested&) const = default;
};
struct AuthorDetailRequested {
  QString authorId;
  bool operator==(const AuthorDetailRequested&) const = default;
};
struct ApplyForAuthorRequested {
  QString bio;
  bool operator==(const ApplyForAuthorRequested&) const = default;
};

using AuthorsEvent = std::variant<AuthorsRequested, AuthorDetailRequested, ApplyForAuthorRequested>;

}  // namespace qv
