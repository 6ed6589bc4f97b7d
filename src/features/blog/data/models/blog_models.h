#pragma once
// Wire forms of the blog records. Reading is lenient about scalars (missing texts
// read "", numbers read as their text, a count only from a whole number or its
// text, unreadable dates as none) and strict about structure: a nested record
// that is not an object, or a list that is not a list of objects, throws
// FormatException. toJson writes every field in order, absent ones as null.

#include "core/json/json_reader.h"
#include "features/blog/domain/entities/blog_entities.h"

namespace qv {

struct PostStatuses {
  // Upper-cased "PUBLISHED", "DRAFT", "TRASH"; anything else, or none, is draft.
  static PostStatus fromJson(const Json* value);
  // "PUBLISHED", "DRAFT", "TRASH".
  static QString wire(PostStatus status);
};

struct BlogRoleModel : BlogRoleEntity {
  static BlogRoleModel fromJson(const Json& map);
  static Json toJson(const BlogRoleEntity& role);
};

struct BlogUserModel : BlogUserEntity {
  static BlogUserModel fromJson(const Json& map);
  static Json toJson(const BlogUserEntity& user);
};

struct BlogCategoryModel : BlogCategoryEntity {
  static BlogCategoryModel fromJson(const Json& map);
  static Json toJson(const BlogCategoryEntity& category);
  Json toJson() const { return toJson(*this); }
};

struct BlogTagModel : BlogTagEntity {
  static BlogTagModel fromJson(const Json& map);
  static Json toJson(const BlogTagEntity& tag);
  Json toJson() const { return toJson(*this); }
};

struct BlogAuthorModel : BlogAuthorEntity {
  static BlogAuthorModel fromJson(const Json& map);
  static Json toJson(const BlogAuthorEntity& author);
  Json toJson() const { return toJson(*this); }
};

struct BlogCommentModel : BlogCommentEntity {
  static BlogCommentModel fromJson(const Json& map);
  static Json toJson(const BlogCommentEntity& comment);
};

struct BlogPaginationModel : BlogPaginationEntity {
  static BlogPaginationModel fromJson(const Json& map);
  static Json toJson(const BlogPaginationEntity& pagination);
};

struct BlogPostModel : BlogPostEntity {
  static BlogPostModel fromJson(const Json& map);
  static Json toJson(const BlogPostEntity& post);
  Json toJson() const { return toJson(*this); }
};

struct BlogPostsResponseModel : BlogPostsResponseEntity {
  // Posts under "data", else "items" (a value that is not a list gives no posts);
  // page 1 of 1, 10 per page and no items without "pagination".
  static BlogPostsResponseModel fromJson(const Json& map);
  static Json toJson(const BlogPostsResponseEntity& page);
  Json toJson() const { return toJson(*this); }
};

}  // namespace qv
