/*
 * Gives blog tests a signed-in client and ready JSON: BlogStack stores a token and a session id,
 * and its data source is built on the same backend's api.
 */
#pragma once
// The blog client over a loopback backend, and answers shared by the blog tests.

#include <initializer_list>
#include <memory>

#include "core/storage/in_memory_secure_store.h"
#include "features/auth/backend_fixture.h"
#include "features/blog/data/datasources/blog_remote_data_source.h"

namespace qv::test {

inline const QString kBlogAuthorPath = QStringLiteral("/api/blog/author");
inline const QString kBlogPostsPath = QStringLiteral("/api/blog/post");
inline const QString kBlogCategoriesPath = QStringLiteral("/api/blog/category");
inline const QString kBlogTagsPath = QStringLiteral("/api/blog/tag");
inline const QString kBlogTopAuthorsPath = QStringLiteral("/api/blog/author/top");

// A page answer holding posts `ids`, page `current` of `total`.
inline Json blogPage(std::initializer_list<const char*> ids, int current, int total) {
  Json posts = Json::array();
  for (const char* id : ids) posts.push_back(Json{{"id", id}, {"title", std::string("Post ") + id}});
  // perPage stays 10 and totalItems 25 whatever is passed, so they need not agree with `ids` or
  // `total`.
  return Json{
      {"data", posts},
      {"pagination", Json{{"currentPage", current}, {"perPage", 10}, {"totalItems", 25}, {"totalPages", total}}}};
}

struct BlogStack {
  BackendFixture backend;
  // Must stay declared after `backend`, since this initializer reads backend.api.
  std::shared_ptr<BlogRemoteDataSourceImpl> remote = std::make_shared<BlogRemoteDataSourceImpl>(backend.api);

  BlogStack() {
    // The cast is unchecked: the fixture's secure store must really be an InMemorySecureStore.
    auto& stored = static_cast<InMemorySecureStore&>(*backend.secure).values();
    stored.insert("access_token", "tok");
    stored.insert("session_id", "s-1");
  }
  ~BlogStack() {
    // Members are destroyed after this body, so requests can finish while both still exist.
    waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
};

}  // namespace qv::test
