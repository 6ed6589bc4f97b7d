#pragma once
// The news records of the data layer: the article as cached in the preferences
// store and the category offered for filtering.
//
// Cache form of an article, keys in this order: "id", "title", "summary",
// "content", "url", "imageUrl", "source", "published_at" (local time without a
// zone, with milliseconds), "categories", "sentiment", "read_time" (a number).

#include <QList>
#include <QString>

#include "core/json/json_reader.h"
#include "features/news/domain/entities/news_entity.h"

namespace qv {

struct NewsModel : NewsEntity {
  // Strict: every key present with its type ("read_time" any number, its fraction
  // cut); anything else throws json::TypeError.
  static NewsModel fromJson(const Json& json);
  Json toJson() const;
  NewsEntity toEntity() const { return *this; }

  bool operator==(const NewsModel&) const = default;
};

struct NewsCategoryModel : NewsCategoryEntity {
  // "id", "name", "icon", "is_active"; nothing reads this form back.
  Json toJson() const;
  NewsCategoryEntity toEntity() const { return *this; }

  bool operator==(const NewsCategoryModel&) const = default;
};

// A cached list: a JSON array of articles in the cache form. Reading throws
// json::TypeError for text that is not such an array (one bad item spoils the list).
QList<NewsModel> newsListFromCacheText(const QString& text);
QString newsListToCacheText(const QList<NewsModel>& list);

}  // namespace qv
