/*
 * Turns the body of a list answer into category, tag or author models through one shared template;
 * the three public functions only pick the model.
 */
#include "features/blog/data/datasources/blog_list_answers.h"

namespace qv::blog {

namespace {

template <class Model>
QList<Model> blogListOfAnswer(const Json& body) {
  // A bare [..] and {"data": [..]} give the same list; {"data": 5} ends as an empty one below.
  const Json* items = body.is_array() ? &body : json::find(body, "data");
  QList<Model> out;
  if (!items || !items->is_array()) return out;
  out.reserve(static_cast<qsizetype>(items->size()));
  for (const Json& item : *items) out.append(Model::fromJson(item));
  return out;
}

}  // namespace

QList<BlogCategoryModel> categoriesOfAnswer(const Json& body) {
  return blogListOfAnswer<BlogCategoryModel>(body);
}

QList<BlogTagModel> tagsOfAnswer(const Json& body) {
  return blogListOfAnswer<BlogTagModel>(body);
}

QList<BlogAuthorModel> authorsOfAnswer(const Json& body) {
  return blogListOfAnswer<BlogAuthorModel>(body);
}

}  // namespace qv::blog
