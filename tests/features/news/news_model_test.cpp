/*
 * Checks the path of a news article from the service's JSON to a model, and from the model to its
 * cache text and back. Mapping is lenient about absent fields but refuses values of a wrong type,
 * and the derived fields (categories, sentiment, reading time) are also tested on their own. The
 * cache reader is stricter: a missing field is an error too. Most rules are tables, where a
 * "_data" slot fills the rows and its partner runs once per row.
 */
#include "features/news/news_model_test.h"

#include <QTest>

#include "features/news/data/models/news_article_mapping.h"
#include "features/news/data/models/news_model.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// A full model whose values can be told apart after a round trip. The 123 milliseconds show
// whether the date keeps its fraction, and the order of the categories matters for equality.
NewsModel sampleNews() {
  NewsModel m;
  m.id = "42";
  m.title = "Bitcoin rallies";
  m.summary = "Body text";
  m.content = "Body text";
  m.url = "https://news.example/42";
  m.imageUrl = "";
  m.source = "dailycoin";
  m.publishedAt = QDateTime::fromMSecsSinceEpoch(1'714'555'800'123);
  m.categories = {"BTC", "MARKET", "Daily Coin"};
  m.sentiment = "positive";
  m.readTime = 3;
  return m;
}

}  // namespace

void NewsModelTest::mapsAnArticle() {
  // The article also holds keys that no check below looks at, such as "guid", "tags" and "lang";
  // their presence must not disturb the mapping.
  const Json article = Json::parse(R"({
    "id": 12345, "guid": "g", "published_on": 1714555800, "imageurl": "https://img.example/a.png",
    "title": "Bitcoin surge continues", "url": "https://news.example/a", "source": "dailycoin",
    "body": "Prices rose again today", "tags": "x", "categories": "BTC|MARKET||",
    "source_info": {"name": "Daily Coin", "img": "i"}, "lang": "EN"})");
  const NewsModel m = news::mapArticle(article);
  QCOMPARE(m.id, QString("12345"));
  QCOMPARE(m.title, QString("Bitcoin surge continues"));
  QCOMPARE(m.summary, QString("Prices rose again today"));
  // Summary and content are both taken from the body.
  QCOMPARE(m.content, m.summary);
  QCOMPARE(m.url, QString("https://news.example/a"));
  QCOMPARE(m.imageUrl, QString("https://img.example/a.png"));
  QCOMPARE(m.source, QString("dailycoin"));
  // The service counts in seconds and the model in milliseconds: 1714555800 x 1000. The date is
  // held in local time, which does not change this value.
  QCOMPARE(m.publishedAt.toMSecsSinceEpoch(), 1'714'555'800'000);
  QCOMPARE(m.publishedAt.timeSpec(), Qt::LocalTime);
  // The two empty pieces after "MARKET||" are dropped, and the source's name is added last.
  QCOMPARE(m.categories, QStringList({"BTC", "MARKET", "Daily Coin"}));
  QCOMPARE(m.sentiment, QString("positive"));  // "surge", and "gain" inside "again"
  QCOMPARE(m.readTime, 1);
}

void NewsModelTest::mappedFields_data() {
  QTest::addColumn<QByteArray>("article");
  QTest::addColumn<QString>("id");
  QTest::addColumn<qint64>("publishedMs");
  QTest::addColumn<QString>("imageUrl");
  // Absent fields give an empty text and the epoch, not a failure.
  QTest::newRow("nothing at all") << QByteArray("{}") << "" << qint64(0) << "";
  QTest::newRow("nulls are absent") << QByteArray(R"({"id":null,"title":null,"published_on":null,"imageurl":null})")
                                    << "" << qint64(0) << "";
  QTest::newRow("text id") << QByteArray(R"({"id":"abc-1","published_on":1})") << "abc-1" << qint64(1000) << "";
  // A negative time is valid: one day before the epoch is -86400 x 1000 ms.
  QTest::newRow("before the epoch") << QByteArray(R"({"id":7,"published_on":-86400})") << "7" << qint64(-86'400'000)
                                    << "";
  QTest::newRow("camel-case image key is not read")
      << QByteArray(R"({"imageUrl":"https://x","imageurl":"https://y"})") << "" << qint64(0) << "https://y";
}

void NewsModelTest::mappedFields() {
  QFETCH(QByteArray, article);
  QFETCH(QString, id);
  QFETCH(qint64, publishedMs);
  QFETCH(QString, imageUrl);
  const NewsModel m = news::mapArticle(json::parse(article));
  QCOMPARE(m.id, id);
  QCOMPARE(m.publishedAt.toMSecsSinceEpoch(), publishedMs);
  QCOMPARE(m.imageUrl, imageUrl);
  // No row has a body, and the reading time still does not go below one minute.
  QCOMPARE(m.readTime, 1);
}

void NewsModelTest::categories_data() {
  QTest::addColumn<QByteArray>("article");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("pieces then source") << QByteArray(
                                             R"({"categories":"BTC|MARKET||","source_info":{"name":"Daily Coin"}})")
                                      << QStringList{"BTC", "MARKET", "Daily Coin"};
  QTest::newRow("no source info") << QByteArray(R"({"categories":"BTC||ETH|"})") << QStringList{"BTC", "ETH"};
  // Two pieces and the source name make three equal entries; nothing is merged.
  QTest::newRow("duplicates kept") << QByteArray(R"({"categories":"BTC|BTC","source_info":{"name":"BTC"}})")
                                   << QStringList{"BTC", "BTC", "BTC"};
  // An empty text gives no category at all, not one empty category, and a source without a name
  // adds nothing.
  QTest::newRow("source without name") << QByteArray(R"({"categories":"","source_info":{"img":"x"}})") << QStringList{};
  QTest::newRow("empty source name") << QByteArray(R"({"source_info":{"name":""}})") << QStringList{};
}

void NewsModelTest::categories() {
  QFETCH(QByteArray, article);
  QFETCH(QStringList, expected);
  QCOMPARE(news::extractCategories(json::parse(article)), expected);
}

// Words are searched for as parts of the text, and the side with more different words found wins;
// a tie or no word at all is neutral. Changing the match to whole words would break several rows
// here.
void NewsModelTest::sentiment_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("expected");
  QTest::newRow("up inside update") << "Dezivoz update"
                                    << ""
                                    << "positive";
  // "Rally" on one side and "drop" on the other cancel out.
  QTest::newRow("one each") << "Rally fades as prices drop"
                            << ""
                            << "neutral";
  QTest::newRow("none") << "Quiet session"
                        << "Nothing moved"
                        << "neutral";
  // "Crash" written three times counts as one, so "surge" and "growth" win by two to one.
  QTest::newRow("a word counts once") << "Crash crash crash"
                                      << "surge and growth"
                                      << "positive";
  // "again" holds the positive "gain", but the negative words outnumber it. The capitals show that
  // case does not matter.
  QTest::newRow("case folded, body counts") << "BEARISH"
                                            << "decline, DOWN again"
                                            << "negative";
  QTest::newRow("fall inside fallout") << "Fallout"
                                       << ""
                                       << "negative";
  // Title and body meet at a space: "gai" + " " + "n" makes no word.
  QTest::newRow("no word across the seam") << "gai"
                                           << "n"
                                           << "neutral";
}

void NewsModelTest::sentiment() {
  QFETCH(QString, title);
  QFETCH(QString, body);
  QFETCH(QString, expected);
  QCOMPARE(news::determineSentiment(title, body), expected);
}

// The time is the number of pieces divided by 200 and rounded up, with one minute as the least:
// 200 gives 1, 201 gives 2 and 401 gives 3.
void NewsModelTest::readTime_data() {
  QTest::addColumn<QString>("body");
  QTest::addColumn<qint64>("minutes");
  QTest::newRow("empty") << QString() << qint64(1);
  QTest::newRow("200 pieces") << QStringList(200, "w").join(' ') << qint64(1);
  QTest::newRow("201 pieces") << QStringList(201, "w").join(' ') << qint64(2);
  // 101 words have 100 gaps, and the second space of each gap adds an empty piece: 101 + 100 =
  // 201.
  QTest::newRow("double spaces count") << QStringList(101, "w").join("  ") << qint64(2);  // 201 pieces
  QTest::newRow("401 pieces") << QStringList(401, "w").join(' ') << qint64(3);
  QTest::newRow("tabs and new lines do not split") << QString("a\tb\nc") << qint64(1);
}

void NewsModelTest::readTime() {
  QFETCH(QString, body);
  QFETCH(qint64, minutes);
  QCOMPARE(news::calculateReadTime(body), minutes);
  // The mapping has to give the same time as the function called directly.
  QCOMPARE(news::mapArticle(Json{{"body", json::toStd(body)}}).readTime, minutes);
}

// Each row holds a value of a wrong type or out of range, and one of them is enough to fail the
// whole answer.
void NewsModelTest::badArticlesFail_data() {
  QTest::addColumn<QByteArray>("answer");
  // The first article is good, yet it is not returned without the second.
  QTest::newRow("fractional published_on") << QByteArray(R"({"Data":[{"id":1},{"id":2,"published_on":1.5}]})");
  // A whole number written as a real is refused as well: the type counts, not the value.
  QTest::newRow("whole real published_on") << QByteArray(R"({"Data":[{"published_on":1700000000.0}]})");
  QTest::newRow("published_on as text") << QByteArray(R"({"Data":[{"published_on":"1700000000"}]})");
  // The largest signed 64-bit number fits as seconds but would overflow once multiplied by 1000.
  QTest::newRow("beyond any date") << QByteArray(R"({"Data":[{"published_on":9223372036854775807}]})");
  QTest::newRow("beyond 64 bits") << QByteArray(R"({"Data":[{"published_on":18446744073709551615}]})");
  // This one still fits in 64 bits after multiplying by 1000, so it is refused by range and not by
  // overflow.
  QTest::newRow("far before") << QByteArray(R"({"Data":[{"published_on":-9000000000000}]})");
  QTest::newRow("numeric title") << QByteArray(R"({"Data":[{"title":5}]})");
  QTest::newRow("body as list") << QByteArray(R"({"Data":[{"body":["a"]}]})");
  QTest::newRow("categories as list") << QByteArray(R"({"Data":[{"categories":["BTC"]}]})");
  QTest::newRow("source_info as text") << QByteArray(R"({"Data":[{"source_info":"Daily"}]})");
  QTest::newRow("source name as number") << QByteArray(R"({"Data":[{"source_info":{"name":3}}]})");
  QTest::newRow("article not an object") << QByteArray(R"({"Data":[1]})");
  QTest::newRow("Data an object") << QByteArray(R"({"Data":{"id":1}})");
  QTest::newRow("answer a list") << QByteArray(R"([{"id":1}])");
}

void NewsModelTest::badArticlesFail() {
  QFETCH(QByteArray, answer);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, news::articlesOfAnswer(json::parse(answer)));
}

void NewsModelTest::cacheFormRoundTrip() {
  const NewsModel m = sampleNews();
  const Json written = m.toJson();
  // The keys are compared in the order written. They mix two styles, "imageUrl" beside
  // "published_at" and "read_time", and lists already stored depend on these exact names.
  QCOMPARE(test::jsonKeys(written),
           (std::vector<std::string>{"id", "title", "summary", "content", "url", "imageUrl", "source", "published_at",
                                     "categories", "sentiment", "read_time"}));
  // The date is written as local time with milliseconds and without a zone.
  QCOMPARE(json::toQString(written["published_at"].get<std::string>()),
           m.publishedAt.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss.zzz"));
  QVERIFY(written["read_time"].is_number_integer());
  const NewsModel back = NewsModel::fromJson(written);
  QCOMPARE(back, m);
  QCOMPARE(back.toEntity(), m.toEntity());
  // Equal entities have to hash alike, or they would be lost in hashed containers.
  QCOMPARE(qHash(back.toEntity()), qHash(m.toEntity()));
  QCOMPARE(newsListFromCacheText(newsListToCacheText({m, m})), (QList<NewsModel>{m, m}));

  // A mapped article with no date survives the cache too.
  const NewsModel epoch = news::mapArticle(Json::object());
  QCOMPARE(NewsModel::fromJson(epoch.toJson()), epoch);
}

// The same categories in another order make a different model and a different entity. A changed
// reading time alone is enough as well.
void NewsModelTest::equalityKeepsCategoryOrder() {
  NewsModel a = sampleNews();
  NewsModel b = sampleNews();
  QCOMPARE(a, b);
  b.categories = {"MARKET", "BTC", "Daily Coin"};
  QVERIFY(a != b);
  QVERIFY(a.toEntity() != b.toEntity());
  b = sampleNews();
  b.readTime = 4;
  QVERIFY(a != b);
}

void NewsModelTest::strictCacheReader_data() {
  QTest::addColumn<QString>("change");  // key=JSON value, or -key to drop it
  QTest::addColumn<bool>("reads");
  QTest::addColumn<qint64>("readTime");
  QTest::newRow("fractional read time is cut") << "read_time=2.9" << true << qint64(2);
  // The cut goes toward zero, so -1.5 gives -1 and not -2.
  QTest::newRow("negative fraction toward zero") << "read_time=-1.5" << true << qint64(-1);
  QTest::newRow("read time as text") << R"(read_time="2")" << false << qint64(0);
  // 1e300 is a valid JSON number but has no 64-bit integer to be cut to.
  QTest::newRow("read time too large") << "read_time=1e300" << false << qint64(0);
  QTest::newRow("missing id") << "-id" << false << qint64(0);
  QTest::newRow("null title") << "title=null" << false << qint64(0);
  QTest::newRow("numeric url") << "url=1" << false << qint64(0);
  QTest::newRow("bad date") << R"(published_at="yesterday")" << false << qint64(0);
  // A date with a zone is accepted beside the form the cache writes, and comes out in local time.
  // The 3 is the sample's own reading time.
  QTest::newRow("date with zone is read") << R"(published_at="2024-05-01T09:30:00.000Z")" << true << qint64(3);
  QTest::newRow("category not text") << R"(categories=["BTC",1])" << false << qint64(0);
  QTest::newRow("categories as text") << R"(categories="BTC")" << false << qint64(0);
}

void NewsModelTest::strictCacheReader() {
  QFETCH(QString, change);
  QFETCH(bool, reads);
  QFETCH(qint64, readTime);
  // Starts from a complete cache form and changes one key, so a failure can be put down to that
  // key.
  Json j = sampleNews().toJson();
  if (change.startsWith('-')) {
    j.erase(json::toStd(change.mid(1)));
  } else {
    // Splits at the first "=", so the JSON value after it may hold more of them.
    const auto at = change.indexOf('=');
    j[json::toStd(change.left(at))] = Json::parse(json::toStd(change.mid(at + 1)));
  }
  if (!reads) {
    QVERIFY_THROWS_EXCEPTION(json::TypeError, NewsModel::fromJson(j));
    // Rows that must fail end here; the reading time in their row is a filler.
    return;
  }
  const NewsModel m = NewsModel::fromJson(j);
  QCOMPARE(m.readTime, readTime);
  QCOMPARE(m.publishedAt.timeSpec(), Qt::LocalTime);
}

void NewsModelTest::categoryJson() {
  NewsCategoryModel c;
  c.id = "BTC";
  c.name = "Bitcoin";
  c.icon = QString::fromUtf8("\u20BF");
  c.isActive = true;
  // The icon is written as the character itself and not as an escape, and `isActive` is stored
  // under "is_active".
  QCOMPARE(c.toJson().dump(), std::string(R"({"id":"BTC","name":"Bitcoin","icon":"₿","is_active":true})"));
  QCOMPARE(c.toEntity(), (NewsCategoryEntity{"BTC", "Bitcoin", QString::fromUtf8("\u20BF"), true}));
}
