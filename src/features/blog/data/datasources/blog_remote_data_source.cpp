#include "features/blog/data/datasources/blog_remote_data_source.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/blog/data/datasources/blog_list_answers.h"

namespace qv {

namespace {

const QString kBlogAuthorPath = QStringLiteral("/api/blog/author");
const QString kBlogPostsPath = QStringLiteral("/api/blog/post");
const QString kBlogCategoriesPath = QStringLiteral("/api/blog/category");
const QString kBlogTagsPath = QStringLiteral("/api/blog/tag");
const QString kBlogTopAuthorsPath = QStringLiteral("/api/blog/author/top");
constexpr int kBlogPostsPerPage = 10;

// What one GET gave: an answer of any status, or none when the connection failed.
struct BlogAnswer {
  std::optional<ApiResponse> response;

  bool isError() const { return !response || response->status < 200 || response->status > 299; }
  // The error answer's "message" text, when it has one.
  std::optional<QString> serverMessage() const {
    if (!response) return std::nullopt;
    return json::stringOrNull(json::find(response->data, "message"));
  }
};

QCoro::Task<BlogAnswer> blogGet(std::shared_ptr<ApiClient> api, QString path, QUrlQuery query = {}) {
  RequestOptions options;
  options.returnErrorAnswers = true;
  BlogAnswer answer;
  try {
    answer.response = co_await api->get(std::move(path), std::move(query), std::move(options));
  } catch (const NetworkException&) {
    // The connection failed without an answer.
  }
  co_return answer;
}

// Fails an error answer or a failed connection with the server's message or
// `fallback`, and another success than 200 with `fallback`.
void requireBlogOk(const BlogAnswer& answer, const QString& fallback) {
  if (answer.isError()) throw ServerException(answer.serverMessage().value_or(fallback));
  if (answer.response->status != 200) throw ServerException(fallback);
}

// Runs `read` over the answer; whatever it throws is reported as an unexpected error.
template <class Read>
auto readBlogAnswer(const Read& read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::exception& e) {
    throw ServerException(QStringLiteral("An unexpected error occurred: ") + errorMessageText(e));
  }
}

// A GET of the lists and posts: a failure other than a failed connection (an
// answer too large to read, say) is an unexpected error too.
QCoro::Task<BlogAnswer> blogReadGet(std::shared_ptr<ApiClient> api, QString path, QUrlQuery query = {}) {
  std::optional<QString> unexpected;
  BlogAnswer answer;
  try {
    answer = co_await blogGet(std::move(api), std::move(path), std::move(query));
  } catch (const std::exception& e) {
    unexpected = errorMessageText(e);
  }
  if (unexpected) throw ServerException(QStringLiteral("An unexpected error occurred: ") + *unexpected);
  co_return answer;
}

template <class Model>
QCoro::Task<QList<Model>> blogListGet(std::shared_ptr<ApiClient> api, QString path, QString failedText,
                                      QList<Model> (*readList)(const Json&)) {
  const BlogAnswer answer = co_await blogReadGet(std::move(api), std::move(path));
  requireBlogOk(answer, failedText);
  co_return readBlogAnswer([&] { return readList(answer.response->data); });
}

}  // namespace

// Nothing of the source is read after a wait: it may be gone when the answer comes.

BlogRemoteDataSourceImpl::BlogRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<std::optional<Json>> BlogRemoteDataSourceImpl::getCurrentUserAuthor() {
  const BlogAnswer answer = co_await blogGet(api_, kBlogAuthorPath);
  if (answer.response && answer.response->status == 404) co_return std::nullopt;
  if (answer.isError()) {
    throw ServerException(answer.serverMessage().value_or(QStringLiteral("Failed to get author status")));
  }
  if (answer.response->status != 200) co_return std::nullopt;
  if (!answer.response->data.is_object()) throw FormatException(QStringLiteral("Author record is not a JSON object"));
  co_return answer.response->data;
}

QCoro::Task<BlogPostsResponseModel> BlogRemoteDataSourceImpl::getPosts(int page) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("page"), QString::number(page));
  addQueryValue(query, QStringLiteral("perPage"), QString::number(kBlogPostsPerPage));
  const BlogAnswer answer = co_await blogReadGet(api_, kBlogPostsPath, std::move(query));
  requireBlogOk(answer, QStringLiteral("Failed to load blog posts"));
  co_return readBlogAnswer([&] {
    const Json& body = answer.response->data;
    if (!body.is_object()) throw FormatException(QStringLiteral("Posts answer is not a JSON object"));
    return BlogPostsResponseModel::fromJson(body);
  });
}

QCoro::Task<QList<BlogCategoryModel>> BlogRemoteDataSourceImpl::getCategories() {
  return blogListGet<BlogCategoryModel>(api_, kBlogCategoriesPath, QStringLiteral("Failed to load blog categories"),
                                        blog::categoriesOfAnswer);
}

QCoro::Task<QList<BlogTagModel>> BlogRemoteDataSourceImpl::getTags() {
  return blogListGet<BlogTagModel>(api_, kBlogTagsPath, QStringLiteral("Failed to load blog tags"), blog::tagsOfAnswer);
}

QCoro::Task<QList<BlogAuthorModel>> BlogRemoteDataSourceImpl::getTopAuthors() {
  return blogListGet<BlogAuthorModel>(api_, kBlogTopAuthorsPath, QStringLiteral("Failed to load blog authors"),
                                      blog::authorsOfAnswer);
}

}  // namespace qv
