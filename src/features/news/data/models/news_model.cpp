/*
 * Converts articles to and from the JSON text kept in the cache. The two list functions handle the
 * outer array and leave each element to NewsModel::toJson or NewsModel::fromJson. Those two must
 * agree on key names and value kinds, because reading has no defaults: renaming a key makes lists
 * already stored unreadable.
 */
#include "features/news/data/models/news_model.h"

namespace qv {

namespace {

QStringList requiredTextList(const Json& obj, std::string_view key) {
  const auto list = json::stringList(json::find(obj, key));
  if (!list) {
    throw json::TypeError("type error: \"" + std::string(key) + "\" must be a list of texts");
  }
  return *list;
}

qint64 requiredTruncatedNumber(const Json& obj, std::string_view key) {
  const Json* v = json::find(obj, key);
  // A missing value, a non-number and a number that wholeNumber cannot convert all end in the same
  // error.
  const auto whole = v && v->is_number() ? json::wholeNumber(v) : std::nullopt;
  if (!whole) throw json::TypeError("type error: \"" + std::string(key) + "\" must be a number");
  return *whole;
}

}  // namespace

NewsModel NewsModel::fromJson(const Json& j) {
  json::requireObject(j, "news article");
  NewsModel m;
  m.id = json::requiredString(j, "id");
  m.title = json::requiredString(j, "title");
  m.summary = json::requiredString(j, "summary");
  m.content = json::requiredString(j, "content");
  m.url = json::requiredString(j, "url");
  m.imageUrl = json::requiredString(j, "imageUrl");
  m.source = json::requiredString(j, "source");
  // The conversion keeps the entity's rule of holding local time, whatever zone the text names.
  m.publishedAt = json::requiredIsoDate(j, "published_at").toLocalTime();
  m.categories = requiredTextList(j, "categories");
  m.sentiment = json::requiredString(j, "sentiment");
  m.readTime = requiredTruncatedNumber(j, "read_time");
  return m;
}

Json NewsModel::toJson() const {
  // Starting from an explicit array makes an article without categories write [] instead of null.
  Json categoryList = Json::array();
  for (const QString& c : categories) categoryList.push_back(json::toStd(c));
  return Json{
      {"id", json::toStd(id)},
      {"title", json::toStd(title)},
      {"summary", json::toStd(summary)},
      {"content", json::toStd(content)},
      {"url", json::toStd(url)},
      {"imageUrl", json::toStd(imageUrl)},
      {"source", json::toStd(source)},
      {"published_at", publishedAt.toLocalTime().toString(Qt::ISODateWithMs).toStdString()},
      {"categories", std::move(categoryList)},
      {"sentiment", json::toStd(sentiment)},
      {"read_time", readTime},
  };
}

Json NewsCategoryModel::toJson() const {
  return Json{
      {"id", json::toStd(id)}, {"name", json::toStd(name)}, {"icon", json::toStd(icon)}, {"is_active", isActive}};
}

QList<NewsModel> newsListFromCacheText(const QString& text) {
  const Json list = json::parse(text.toUtf8());
  // A parse failure shows up as a discarded value, not as an exception. It is tested first because
  // a discarded value is not an array either and would get the wrong message.
  if (list.is_discarded()) throw json::TypeError("the cached news list is not JSON");
  if (!list.is_array()) throw json::TypeError("the cached news list is not a list");
  QList<NewsModel> out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const Json& item : list) out.append(NewsModel::fromJson(item));
  return out;
}

QString newsListToCacheText(const QList<NewsModel>& list) {
  // An empty list is therefore written as "[]", which reads back as an empty list.
  Json out = Json::array();
  for (const NewsModel& m : list) out.push_back(m.toJson());
  // -1 gives compact output and false leaves non-ASCII characters unescaped. With the replace
  // handler, invalid UTF-8 becomes U+FFFD instead of making dump throw.
  return json::toQString(out.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace qv
