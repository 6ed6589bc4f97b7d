#include "features/blog/data/services/blog_author_service.h"

#include "features/blog/data/datasources/blog_remote_data_source.h"

namespace qv {

BlogAuthorService::BlogAuthorService(std::shared_ptr<BlogRemoteDataSource> remote) : remote_(std::move(remote)) {}

std::optional<AuthorEntity> BlogAuthorService::authorFromRecord(const Json& record) {
  const auto id = json::stringOrNull(json::find(record, "id"));
  const auto status = json::stringOrNull(json::find(record, "status"));
  if (!id || !status) return std::nullopt;
  std::optional<QString> bio;
  if (const Json* b = json::find(record, "bio")) {
    if (!b->is_string()) return std::nullopt;
    bio = json::toQString(b->get<std::string>());
  }
  int postCount = 0;
  if (const Json* posts = json::find(record, "posts")) {
    if (!posts->is_array()) return std::nullopt;
    postCount = static_cast<int>(posts->size());
  }
  return AuthorEntity{*id, authorStatusFromText(*status), std::move(bio), postCount};
}

QCoro::Task<std::optional<AuthorEntity>> BlogAuthorService::getCurrentUserAuthor() {
  // Held for the whole call: the service may be dropped while the request runs.
  const auto remote = remote_;
  try {
    const std::optional<Json> record = co_await remote->getCurrentUserAuthor();
    if (!record) co_return std::nullopt;
    co_return authorFromRecord(*record);
  } catch (...) {
    co_return std::nullopt;  // not being an author is no error the user sees
  }
}

}  // namespace qv
