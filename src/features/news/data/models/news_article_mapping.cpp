/*
 * Reads the service's JSON answers without keeping any state between calls. For lists,
 * articlesOfAnswer takes the raw array from articleListOfAnswer and passes each element to
 * mapArticle; articleOfAnswer does the same for a single object. mapArticle reads the fields
 * through the strict helpers and derives categories, sentiment and reading time from them. A
 * search uses articleListOfAnswer and articleMatches on raw articles and maps just the hits.
 */
#include "features/news/data/models/news_article_mapping.h"

#include <array>

namespace qv::news {

namespace {

// The words must be lower case, since they are looked up in lower-cased text. They match inside
// longer words too: "up" is found in "support". The length 7 is also part of wordsFound's
// signature, so both lists have to change size together.
constexpr std::array<const char*, 7> kPositiveWords = {"bullish", "surge", "rally", "gain", "up", "positive", "growth"};
constexpr std::array<const char*, 7> kNegativeWords = {"bearish", "crash",    "drop",   "fall",
                                                       "down",    "negative", "decline"};

// Seconds whose millisecond value is a date the cache's ISO text can carry:
// years 1 to 9999 (with a day to spare for the local offset).
constexpr qint64 kEarliestSeconds = -62'135'596'800LL + 86'400;  // 0001-01-02T00:00:00Z
constexpr qint64 kLatestSeconds = 253'402'300'799LL - 86'400;    // 9999-12-30T23:59:59Z

// Being noreturn, it lets callers use the checked value straight after the call, as
// articleOfAnswer does with its pointer.
[[noreturn]] void wrongKind(std::string_view key, const char* expected) {
  throw json::TypeError("type error: \"" + std::string(key) + "\" must be " + expected);
}

// A text field that may be absent or null ("" then); any other kind fails.
QString optionalText(const Json& article, std::string_view key) {
  const Json* v = json::find(article, key);
  if (!v) return {};
  if (!v->is_string()) wrongKind(key, "text");
  return json::toQString(v->get_ref<const std::string&>());
}

// The text form of any value, "" when absent: numbers as their decimal text.
QString textForm(const Json* v) {
  if (!v) return {};
  if (v->is_string()) return json::toQString(v->get_ref<const std::string&>());
  return json::displayText(v);
}

QDateTime publishedAt(const Json& article) {
  const Json* v = json::find(article, "published_on");
  // A missing date becomes the Unix epoch instead of failing the article.
  if (!v) return QDateTime::fromMSecsSinceEpoch(0);
  if (!v->is_number_integer()) wrongKind("published_on", "whole seconds");
  // Unsigned values are compared as unsigned: 18446744073709551615 read as qint64 would be -1 and
  // pass the range test. Within the limits, the multiplication by 1000 below cannot overflow.
  const bool fits = v->is_number_unsigned()
                        ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(kLatestSeconds)
                        : v->get<qint64>() >= kEarliestSeconds && v->get<qint64>() <= kLatestSeconds;
  if (!fits) wrongKind("published_on", "a representable date");
  return QDateTime::fromMSecsSinceEpoch(v->get<qint64>() * 1000);
}

int wordsFound(const QString& text, const std::array<const char*, 7>& words) {
  int found = 0;
  for (const char* word : words) {
    if (text.contains(QLatin1String(word))) ++found;
  }
  return found;
}

}  // namespace

NewsModel mapArticle(const Json& article) {
  json::requireObject(article, "article");
  NewsModel m;
  const Json* id = json::find(article, "id");
  // The id may arrive as a number or as text; 123 and "123" both become "123".
  m.id = textForm(id);
  m.title = optionalText(article, "title");
  const QString body = optionalText(article, "body");
  m.summary = body;
  m.content = body;
  m.url = optionalText(article, "url");
  m.imageUrl = optionalText(article, "imageurl");
  m.source = optionalText(article, "source");
  m.publishedAt = publishedAt(article);
  m.categories = extractCategories(article);
  m.sentiment = determineSentiment(m.title, body);
  m.readTime = calculateReadTime(body);
  return m;
}

QStringList extractCategories(const Json& article) {
  QStringList out;
  // "BTC||ETH" splits into "BTC", "" and "ETH"; the empty piece is removed at the end. Repeated
  // tags are kept.
  if (json::find(article, "categories")) out = optionalText(article, "categories").split(u'|');
  if (const Json* info = json::find(article, "source_info")) {
    json::requireObject(*info, "source_info");
    if (json::find(*info, "name")) out.append(optionalText(*info, "name"));
  }
  out.removeAll(QString());
  return out;
}

QString determineSentiment(const QString& title, const QString& body) {
  // The space stops the end of the title and the start of the body from forming a listed word
  // together, such as "ra" and "lly".
  const QString text = title.toLower() + u' ' + body.toLower();
  const int positive = wordsFound(text, kPositiveWords);
  const int negative = wordsFound(text, kNegativeWords);
  if (positive > negative) return QStringLiteral("positive");
  if (negative > positive) return QStringLiteral("negative");
  // Ties end here, including no hits at all: "Bitcoin surge, then crash" scores 1 to 1 and is
  // neutral.
  return QStringLiteral("neutral");
}

qint64 calculateReadTime(const QString& body) {
  const qint64 pieces = body.count(u' ') + 1;
  // Adding 199 rounds up: 200 pieces give 399 / 200 = 1, 201 give 400 / 200 = 2. An empty body
  // counts as one piece, so the result is at least 1.
  return (pieces + 199) / 200;
}

Json articleListOfAnswer(const Json& answer) {
  json::requireObject(answer, "news answer");
  const Json* data = json::find(answer, "Data");
  if (!data) return Json::array();
  if (!data->is_array()) wrongKind("Data", "a list");
  return *data;
}

QList<NewsModel> articlesOfAnswer(const Json& answer) {
  const Json list = articleListOfAnswer(answer);
  QList<NewsModel> out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const Json& article : list) out.append(mapArticle(article));
  return out;
}

NewsModel articleOfAnswer(const Json& answer) {
  json::requireObject(answer, "news answer");
  const Json* data = json::find(answer, "Data");
  // Unlike a list answer, where missing data means no articles, a single article has no empty
  // form, so its absence is an error.
  if (!data) wrongKind("Data", "an article");
  return mapArticle(*data);
}

bool articleMatches(const Json& article, const QString& lowerQuery) {
  // textForm is used instead of optionalText so that a title or body that is not text is compared
  // by its text form rather than rejected. An empty query matches every article.
  return textForm(json::find(article, "title")).toLower().contains(lowerQuery) ||
         textForm(json::find(article, "body")).toLower().contains(lowerQuery);
}

}  // namespace qv::news
