/*
 * Plain value records that carry blog data from the wire models, which derive from them, to the
 * state holders and their states. Records nest by value: a post holds its category, author, tags,
 * comments and further posts, so a copy stands on its own. Optional fields keep "absent" apart
 * from an empty text or a zero, and the two compare unequal. The types check nothing, so agreement
 * between fields is up to whoever fills them.
 */
#pragma once
// The blog add-on's records: posts with their category, author, tags, comments and
// related posts, a page of posts, and the lists of categories, tags and authors.
// All compare by value over their fields.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv {

// Draft is both the default of a post and what the wire reading falls back to, so an unknown
// status does not show up as published.
enum class PostStatus { published, draft, trash };

struct BlogRoleEntity {
  QString name;
  bool operator==(const BlogRoleEntity&) const = default;
};

struct BlogUserEntity {
  QString id;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> avatar;
  std::optional<BlogRoleEntity> role;
  bool operator==(const BlogUserEntity&) const = default;
};

struct BlogCategoryEntity {
  QString id;
  QString name;
  QString slug;
  std::optional<QString> description;
  std::optional<QString> image;
  // A number carried as data; no list of posts here backs it.
  qint64 postCount = 0;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  bool operator==(const BlogCategoryEntity&) const = default;
};

struct BlogTagEntity {
  QString id;
  QString name;
  QString slug;
  std::optional<QString> description;
  qint64 postCount = 0;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  bool operator==(const BlogTagEntity&) const = default;
};

struct BlogAuthorEntity {
  QString id;
  QString userId;
  std::optional<QString> bio;
  qint64 postCount = 0;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  std::optional<BlogUserEntity> user;
  bool operator==(const BlogAuthorEntity&) const = default;
};

struct BlogCommentEntity {
  QString id;
  QString content;
  QString postId;
  QString userId;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  std::optional<BlogUserEntity> user;
  bool operator==(const BlogCommentEntity&) const = default;
};

// The defaults describe a single page, 1 of 1 with no items, which the state holder takes as the
// last page, so nothing more is requested.
struct BlogPaginationEntity {
  qint64 currentPage = 1;
  qint64 perPage = 10;
  qint64 totalItems = 0;
  qint64 totalPages = 1;
  bool operator==(const BlogPaginationEntity&) const = default;
};

struct BlogPostEntity {
  QString id;
  QString title;
  QString content;
  QString slug;
  PostStatus status = PostStatus::draft;
  std::optional<QString> description;
  std::optional<QString> image;
  std::optional<qint64> views;
  // The ids stand beside the nested category and author records; either can be present without the
  // other.
  std::optional<QString> categoryId;
  std::optional<QString> authorId;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  std::optional<QDateTime> deletedAt;
  std::optional<BlogCategoryEntity> category;
  std::optional<BlogAuthorEntity> author;
  QList<BlogTagEntity> tags;
  QList<BlogCommentEntity> comments;
  // A list can hold the type still being defined because its elements live outside the object; a
  // direct or optional member of the same type would not compile.
  QList<BlogPostEntity> relatedPosts;
  // Declared here, defaulted below: a defaulted comparison inside the class would
  // ask whether QList<BlogPostEntity> compares before BlogPostEntity does.
  bool operator==(const BlogPostEntity&) const;
};

// Marked inline because a comparison defaulted outside the class is otherwise an ordinary
// function, defined once per including source file, which breaks linking. It descends into the
// related posts too.
inline bool BlogPostEntity::operator==(const BlogPostEntity&) const = default;

struct BlogPostsResponseEntity {
  QList<BlogPostEntity> posts;
  BlogPaginationEntity pagination;
  bool operator==(const BlogPostsResponseEntity&) const = default;
};

}  // namespace qv
