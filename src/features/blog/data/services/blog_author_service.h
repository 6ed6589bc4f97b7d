#pragma once
// Tells whether the signed-in user is a blog author, for the profile service.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"
#include "features/auth/domain/entities/author_entity.h"

namespace qv {

class BlogRemoteDataSource;

class BlogAuthorService {
 public:
  explicit BlogAuthorService(std::shared_ptr<BlogRemoteDataSource> remote);

  // The user's author record, or none when there is none or anything fails; never throws.
  QCoro::Task<std::optional<AuthorEntity>> getCurrentUserAuthor();

  // The record's "id" and "status" (texts, required), "bio" (text or absent) and
  // the number of items of "posts" (a list or absent); none when any of them is
  // missing or of another type.
  static std::optional<AuthorEntity> authorFromRecord(const Json& record);

 private:
  std::shared_ptr<BlogRemoteDataSource> remote_;
};

}  // namespace qv
