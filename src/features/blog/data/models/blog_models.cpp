/*
 * Converts the blog's JSON records to models and back. The record readers first insist on an
 * object, then read its fields through shared helpers that set the policy for bad input: a missing
 * text becomes empty or none, an unreadable number a default or none, while a nested record or
 * list of the wrong shape throws FormatException. Nested records go through the same readers, post
 * to author to user to role, so one malformed record deep inside fails the whole read. The toJson
 * functions walk the same tree in the other direction.
 */
#include "features/blog/data/models/blog_models.h"

#include "core/errors/exceptions.h"

namespace qv {

namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString blogKeyName(std::string_view key) {
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Hands the value back so that the check can sit inside a call, as in blogNested; the record
// readers ignore the result and use it as a guard. `what` only names the record in the error text,
// as in "tag is not a JSON object".
const Json& requireBlogObject(const Json& value, std::string_view what) {
  if (!value.is_object()) throw FormatException(QStringLiteral("%1 is not a JSON object").arg(blogKeyName(what)));
  return value;
}

// The value's text form: text as sent, numbers and flags as text, lists and objects as JSON.
std::optional<QString> blogOptionalText(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v) return std::nullopt;
  return json::displayText(v);
}

// An absent key reads as an empty string instead of failing, so afterwards the two cannot be told
// apart. Fields where that matters use blogOptionalText.
QString blogText(const Json& map, std::string_view key) {
  return blogOptionalText(map, key).value_or(QString());
}

// A whole number or its text ("5"); 5.0, "5.0" and "five" give none.
std::optional<qint64> blogWholeNumber(const Json& map, std::string_view key) {
  return json::integerOrIntegerText(json::find(map, key));
}

std::optional<QDateTime> blogDate(const Json& map, std::string_view key) {
  const auto text = json::textOrNull(json::find(map, key));
  return text ? json::parseIsoDateTime(*text) : std::nullopt;
}

// An absent key gives none, but a present value of the wrong shape throws: "user": "x" fails with
// "user is not a JSON object". The return type is taken from Model::fromJson and so follows the
// model.
template <class Model>
auto blogNested(const Json& map, std::string_view key) -> std::optional<decltype(Model::fromJson(map))> {
  const Json* v = json::find(map, key);
  if (!v) return std::nullopt;
  return Model::fromJson(requireBlogObject(*v, key));
}

// Every item must read, or the list fails.
template <class Model, class Entity>
QList<Entity> blogItems(const Json& list) {
  QList<Entity> out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const Json& item : list) out.append(Model::fromJson(item));
  return out;
}

// An absent key gives an empty list, while a present value that is not a list throws with the
// key's name.
template <class Model, class Entity>
QList<Entity> blogList(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v) return {};
  if (!v->is_array()) throw FormatException(QStringLiteral("%1 is not a list").arg(blogKeyName(key)));
  return blogItems<Model, Entity>(*v);
}

template <class Model, class Entity>
Json blogListJson(const QList<Entity>& items) {
  // Starts as an array so that an empty list is written as [] and not as null.
  Json out = Json::array();
  for (const auto& item : items) out.push_back(Model::toJson(item));
  return out;
}

// None is written as an explicit null instead of leaving the key out, so a record's set of keys
// does not vary with its content.
template <class Model, class Entity>
Json blogNestedJson(const std::optional<Entity>& value) {
  return value ? Model::toJson(*value) : Json(nullptr);
}

}  // namespace

// Case is ignored: "Published" becomes "PUBLISHED" and matches. A missing, null or unknown value
// falls back to draft, so an unrecognised status is not taken for published.
PostStatus PostStatuses::fromJson(const Json* value) {
  if (!value || value->is_null()) return PostStatus::draft;
  const QString upper = json::displayText(value).toUpper();
  for (auto s : {PostStatus::published, PostStatus::draft, PostStatus::trash}) {
    // Comparing with wire() keeps one spelling for both directions. A new status must be added to
    // this loop's list as well as to wire(), or it reads as draft.
    if (upper == wire(s)) return s;
  }
  return PostStatus::draft;
}

QString PostStatuses::wire(PostStatus status) {
  switch (status) {
    case PostStatus::published:
      return QStringLiteral("PUBLISHED");
    case PostStatus::draft:
      return QStringLiteral("DRAFT");
    case PostStatus::trash:
      return QStringLiteral("TRASH");
  }
  // Reached only by a value that matches no case above; the text agrees with fromJson's fallback.
  return QStringLiteral("DRAFT");
}

BlogRoleModel BlogRoleModel::fromJson(const Json& map) {
  requireBlogObject(map, "role");
  BlogRoleModel r;
  r.name = blogText(map, "name");
  return r;
}

// Takes the entity, as the other record writers do, so that blogNestedJson and blogListJson can
// pass on what the records hold.
Json BlogRoleModel::toJson(const BlogRoleEntity& r) {
  Json out = Json::object();
  out["name"] = json::toStd(r.name);
  return out;
}

BlogUserModel BlogUserModel::fromJson(const Json& map) {
  requireBlogObject(map, "user");
  BlogUserModel u;
  u.id = blogText(map, "id");
  u.firstName = blogText(map, "firstName");
  u.lastName = blogText(map, "lastName");
  u.email = blogText(map, "email");
  // Avatar and role stay none when absent, unlike the four texts above, which become empty.
  u.avatar = blogOptionalText(map, "avatar");
  u.role = blogNested<BlogRoleModel>(map, "role");
  return u;
}

Json BlogUserModel::toJson(const BlogUserEntity& u) {
  Json out = Json::object();
  out["id"] = json::toStd(u.id);
  out["firstName"] = json::toStd(u.firstName);
  out["lastName"] = json::toStd(u.lastName);
  out["email"] = json::toStd(u.email);
  out["avatar"] = json::orNull(u.avatar);
  out["role"] = blogNestedJson<BlogRoleModel>(u.role);
  return out;
}

BlogCategoryModel BlogCategoryModel::fromJson(const Json& map) {
  requireBlogObject(map, "category");
  BlogCategoryModel c;
  c.id = blogText(map, "id");
  c.name = blogText(map, "name");
  c.slug = blogText(map, "slug");
  c.description = blogOptionalText(map, "description");
  c.image = blogOptionalText(map, "image");
  // 12 and "12" both read as 12; a missing count or 12.5 becomes 0.
  c.postCount = blogWholeNumber(map, "postCount").value_or(0);
  c.createdAt = blogDate(map, "createdAt");
  c.updatedAt = blogDate(map, "updatedAt");
  return c;
}

Json BlogCategoryModel::toJson(const BlogCategoryEntity& c) {
  Json out = Json::object();
  out["id"] = json::toStd(c.id);
  out["name"] = json::toStd(c.name);
  out["slug"] = json::toStd(c.slug);
  out["description"] = json::orNull(c.description);
  out["image"] = json::orNull(c.image);
  out["postCount"] = c.postCount;
  out["createdAt"] = json::orNull(c.createdAt);
  out["updatedAt"] = json::orNull(c.updatedAt);
  return out;
}

BlogTagModel BlogTagModel::fromJson(const Json& map) {
  // List items arrive from blogItems unchecked, so this guard is what rejects a tag sent as a
  // plain string.
  requireBlogObject(map, "tag");
  BlogTagModel t;
  t.id = blogText(map, "id");
  t.name = blogText(map, "name");
  t.slug = blogText(map, "slug");
  t.description = blogOptionalText(map, "description");
  t.postCount = blogWholeNumber(map, "postCount").value_or(0);
  t.createdAt = blogDate(map, "createdAt");
  t.updatedAt = blogDate(map, "updatedAt");
  return t;
}

Json BlogTagModel::toJson(const BlogTagEntity& t) {
  Json out = Json::object();
  out["id"] = json::toStd(t.id);
  out["name"] = json::toStd(t.name);
  out["slug"] = json::toStd(t.slug);
  out["description"] = json::orNull(t.description);
  out["postCount"] = t.postCount;
  out["createdAt"] = json::orNull(t.createdAt);
  out["updatedAt"] = json::orNull(t.updatedAt);
  return out;
}

BlogAuthorModel BlogAuthorModel::fromJson(const Json& map) {
  requireBlogObject(map, "author");
  BlogAuthorModel a;
  a.id = blogText(map, "id");
  a.userId = blogText(map, "userId");
  a.bio = blogOptionalText(map, "bio");
  a.postCount = blogWholeNumber(map, "postCount").value_or(0);
  a.createdAt = blogDate(map, "createdAt");
  a.updatedAt = blogDate(map, "updatedAt");
  // Read independently of userId: the two are not compared, and an author without a nested user
  // still keeps its userId.
  a.user = blogNested<BlogUserModel>(map, "user");
  return a;
}

Json BlogAuthorModel::toJson(const BlogAuthorEntity& a) {
  Json out = Json::object();
  out["id"] = json::toStd(a.id);
  out["userId"] = json::toStd(a.userId);
  out["bio"] = json::orNull(a.bio);
  out["postCount"] = a.postCount;
  out["createdAt"] = json::orNull(a.createdAt);
  out["updatedAt"] = json::orNull(a.updatedAt);
  out["user"] = blogNestedJson<BlogUserModel>(a.user);
  return out;
}

BlogCommentModel BlogCommentModel::fromJson(const Json& map) {
  requireBlogObject(map, "comment");
  BlogCommentModel c;
  c.id = blogText(map, "id");
  c.content = blogText(map, "content");
  c.postId = blogText(map, "postId");
  c.userId = blogText(map, "userId");
  c.createdAt = blogDate(map, "createdAt");
  c.updatedAt = blogDate(map, "updatedAt");
  c.user = blogNested<BlogUserModel>(map, "user");
  return c;
}

Json BlogCommentModel::toJson(const BlogCommentEntity& c) {
  Json out = Json::object();
  out["id"] = json::toStd(c.id);
  out["content"] = json::toStd(c.content);
  out["postId"] = json::toStd(c.postId);
  out["userId"] = json::toStd(c.userId);
  out["createdAt"] = json::orNull(c.createdAt);
  out["updatedAt"] = json::orNull(c.updatedAt);
  out["user"] = blogNestedJson<BlogUserModel>(c.user);
  return out;
}

// The defaults describe a single page: an empty object reads as page 1 of 1, 10 per page, 0 items.
// Numbers that do read are kept without a range check, and totalPages is not recomputed from the
// other values.
BlogPaginationModel BlogPaginationModel::fromJson(const Json& map) {
  requireBlogObject(map, "pagination");
  BlogPaginationModel p;
  p.currentPage = blogWholeNumber(map, "currentPage").value_or(1);
  p.perPage = blogWholeNumber(map, "perPage").value_or(10);
  p.totalItems = blogWholeNumber(map, "totalItems").value_or(0);
  p.totalPages = blogWholeNumber(map, "totalPages").value_or(1);
  return p;
}

Json BlogPaginationModel::toJson(const BlogPaginationEntity& p) {
  Json out = Json::object();
  out["currentPage"] = p.currentPage;
  out["perPage"] = p.perPage;
  out["totalItems"] = p.totalItems;
  out["totalPages"] = p.totalPages;
  return out;
}

// Recursive through relatedPosts: each entry there is read as a whole post, with its own author,
// comments and related posts. The descent ends where that list is absent or empty.
BlogPostModel BlogPostModel::fromJson(const Json& map) {
  requireBlogObject(map, "post");
  BlogPostModel p;
  p.id = blogText(map, "id");
  p.title = blogText(map, "title");
  p.content = blogText(map, "content");
  p.slug = blogText(map, "slug");
  p.status = PostStatuses::fromJson(json::find(map, "status"));
  p.description = blogOptionalText(map, "description");
  p.image = blogOptionalText(map, "image");
  // No default here, unlike postCount: an unknown number of views stays none and is not confused
  // with 0.
  p.views = blogWholeNumber(map, "views");
  p.categoryId = blogOptionalText(map, "categoryId");
  p.authorId = blogOptionalText(map, "authorId");
  p.createdAt = blogDate(map, "createdAt");
  p.updatedAt = blogDate(map, "updatedAt");
  p.deletedAt = blogDate(map, "deletedAt");
  p.category = blogNested<BlogCategoryModel>(map, "category");
  p.author = blogNested<BlogAuthorModel>(map, "author");
  // One malformed entry in these three lists fails this post, and with it the page that holds it.
  p.tags = blogList<BlogTagModel, BlogTagEntity>(map, "tags");
  p.comments = blogList<BlogCommentModel, BlogCommentEntity>(map, "comments");
  p.relatedPosts = blogList<BlogPostModel, BlogPostEntity>(map, "relatedPosts");
  return p;
}

Json BlogPostModel::toJson(const BlogPostEntity& p) {
  Json out = Json::object();
  out["id"] = json::toStd(p.id);
  out["title"] = json::toStd(p.title);
  out["content"] = json::toStd(p.content);
  out["slug"] = json::toStd(p.slug);
  out["status"] = json::toStd(PostStatuses::wire(p.status));
  out["description"] = json::orNull(p.description);
  out["image"] = json::orNull(p.image);
  out["views"] = json::orNull(p.views);
  out["categoryId"] = json::orNull(p.categoryId);
  out["authorId"] = json::orNull(p.authorId);
  out["createdAt"] = json::orNull(p.createdAt);
  out["updatedAt"] = json::orNull(p.updatedAt);
  out["deletedAt"] = json::orNull(p.deletedAt);
  out["category"] = blogNestedJson<BlogCategoryModel>(p.category);
  out["author"] = blogNestedJson<BlogAuthorModel>(p.author);
  // A post read without tags is written with "tags": [], so an absent list does not stay absent
  // after reading and writing back.
  out["tags"] = blogListJson<BlogTagModel>(p.tags);
  out["comments"] = blogListJson<BlogCommentModel>(p.comments);
  out["relatedPosts"] = blogListJson<BlogPostModel>(p.relatedPosts);
  return out;
}

BlogPostsResponseModel BlogPostsResponseModel::fromJson(const Json& map) {
  requireBlogObject(map, "posts page");
  BlogPostsResponseModel page;
  const Json* posts = json::find(map, "data");
  // "items" counts only when "data" is missing: with {"data": "x", "items": [..]} the page has no
  // posts, because the value under "data" is not a list.
  if (!posts) posts = json::find(map, "items");
  if (posts && posts->is_array()) page.posts = blogItems<BlogPostModel, BlogPostEntity>(*posts);
  // Without this key the page keeps the pagination a new model starts with; one that is present
  // but incomplete is filled from the defaults in BlogPaginationModel::fromJson.
  if (const auto pagination = blogNested<BlogPaginationModel>(map, "pagination")) page.pagination = *pagination;
  return page;
}

Json BlogPostsResponseModel::toJson(const BlogPostsResponseEntity& page) {
  Json out = Json::object();
  // Written under "data" whichever key the posts came from; fromJson looks there first, so it can
  // read this output back.
  out["data"] = blogListJson<BlogPostModel>(page.posts);
  out["pagination"] = BlogPaginationModel::toJson(page.pagination);
  return out;
}

}  // namespace qv
