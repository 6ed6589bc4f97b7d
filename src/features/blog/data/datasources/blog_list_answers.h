#pragma once
// The blog's list answers: a list of objects, or an object whose "data" is one;
// any other body is an empty list. An item that does not read throws.

#include <QList>

#include "core/json/json_reader.h"
#include "features/blog/data/models/blog_models.h"

namespace qv::blog {

QList<BlogCategoryModel> categoriesOfAnswer(const Json& body);
QList<BlogTagModel> tagsOfAnswer(const Json& body);
QList<BlogAuthorModel> authorsOfAnswer(const Json& body);

}  // namespace qv::blog
