#pragma once
// The blog add-on's REST client: the signed-in user's author record, pages of
// posts and the lists of categories, tags and top authors.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"
#include "features/blog/data/models/blog_models.h"

namespace qv {

class ApiClient;

// Every failure of the four lists reaches the caller as a ServerException: the
// server's "message" or a fixed text per list for an error answer or a failed
// connection, "An unexpected error occurred: " and the error's text for an answer
// that does not read.
class BlogRemoteDataSource {
 public:
  virtual ~BlogRemoteDataSource() = default;
  // The author record as sent; none when the user has none (404) or the answer is
  // another success than 200. Other error answers and failed connections throw
  // ServerException (the server's message, else "Failed to get author status");
  // an answer that is not an object throws FormatException.
  virtual QCoro::Task<std::optional<Json>> getCurrentUserAuthor() = 0;
  // One page of 10 posts.
  virtual QCoro::Task<BlogPostsResponseModel> getPosts(int page) = 0;
  virtual QCoro::Task<QList<BlogCategoryModel>> getCategories() = 0;
  virtual QCoro::Task<QList<BlogTagModel>> getTags() = 0;
  virtual QCoro::Task<QList<BlogAuthorModel>> getTopAuthors() = 0;
};

// Reads error answers itself (ApiClient's returnErrorAnswers), with the client's
// session headers, time limits and host failover.
class BlogRemoteDataSourceImpl : public BlogRemoteDataSource {
 public:
  explicit BlogRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<std::optional<Json>> getCurrentUserAuthor() override;
  QCoro::Task<BlogPostsResponseModel> getPosts(int page) override;
  QCoro::Task<QList<BlogCategoryModel>> getCategories() override;
  QCoro::Task<QList<BlogTagModel>> getTags() override;
  QCoro::Task<QList<BlogAuthorModel>> getTopAuthors() override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv
