// Reads arbitrary JSON as the blog's answers: a page of posts, the category, tag and
// author lists, single records and the signed-in user's author record. Every record
// that reads is written back, and what is written must read again to the same record.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/blog/data/datasources/blog_list_answers.h"
#include "features/blog/data/models/blog_models.h"
#include "features/blog/data/services/blog_author_service.h"
#include "fuzz_refusals.h"

namespace {

template <class Read>
auto blogFuzzRead(const Read& read) -> std::optional<decltype(read())> {
  return qv::fuzz::readOrRefused(read);  // refusing what does not fit is an expected outcome
}

template <class Model, class Entity>
void blogRoundTrip(const Entity& record) {
  const qv::Json written = Model::toJson(record);
  const auto back = blogFuzzRead([&] { return Entity(Model::fromJson(written)); });
  if (!back || !(*back == record)) std::abort();
}

template <class Model, class Entity>
void blogRoundTripAll(const std::optional<QList<Model>>& list) {
  if (!list) return;
  for (const Model& item : *list) blogRoundTrip<Model>(Entity(item));
}

void blogReadRecord(const qv::Json& json) {
  if (auto post = blogFuzzRead([&] { return qv::BlogPostEntity(qv::BlogPostModel::fromJson(json)); })) {
    blogRoundTrip<qv::BlogPostModel>(*post);
  }
  if (auto page =
          blogFuzzRead([&] { return qv::BlogPostsResponseEntity(qv::BlogPostsResponseModel::fromJson(json)); })) {
    blogRoundTrip<qv::BlogPostsResponseModel>(*page);
  }
  if (auto c = blogFuzzRead([&] { return qv::BlogCategoryEntity(qv::BlogCategoryModel::fromJson(json)); })) {
    blogRoundTrip<qv::BlogCategoryModel>(*c);
  }
  if (auto comment = blogFuzzRead([&] { return qv::BlogCommentEntity(qv::BlogCommentModel::fromJson(json)); })) {
    blogRoundTrip<qv::BlogCommentModel>(*comment);
  }
  qv::BlogAuthorService::authorFromRecord(json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto read = qv::fuzz::readOrRefused([&] { return wire::readJson(body, wire::kMaxRestBodyBytes); });
  if (!read || read->is_discarded()) return 0;
  const qv::Json& json = *read;
  blogReadRecord(json);
  blogRoundTripAll<qv::BlogCategoryModel, qv::BlogCategoryEntity>(
      blogFuzzRead([&] { return qv::blog::categoriesOfAnswer(json); }));
  blogRoundTripAll<qv::BlogTagModel, qv::BlogTagEntity>(blogFuzzRead([&] { return qv::blog::tagsOfAnswer(json); }));
  blogRoundTripAll<qv::BlogAuthorModel, qv::BlogAuthorEntity>(
      blogFuzzRead([&] { return qv::blog::authorsOfAnswer(json); }));
  if (json.is_array()) {
    for (const qv::Json& item : json) blogReadRecord(item);
  }
  return 0;
}
