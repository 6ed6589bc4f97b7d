/*
 * Checks how news lists and bookmark ids are kept as JSON text in a preferences store. init()
 * makes a new in-memory store and data source before each test, so nothing carries over. The tests
 * write through the data source and read the raw text, or plant raw text and read it through the
 * data source. A counter in the store shows which calls write, and cacheFailureOf() turns a cache
 * failure into its message, whose prefix names the operation that failed.
 */
#include "features/news/news_local_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "core/storage/in_memory_preferences_store.h"
#include "features/news/data/datasources/news_local_data_source.h"
#include "features/news/data/models/news_article_mapping.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// Counts the writes that reach the store.
class CountingPreferencesStore : public InMemoryPreferencesStore {
 public:
  // Counts before passing the value on, so a write is counted whatever the base class answers.
  bool setValue(const QString& key, const PreferenceValue& value) override {
    ++writes;
    return InMemoryPreferencesStore::setValue(key, value);
  }
  int writes = 0;
};

// Built by the article mapping, so the fields not given here hold what the mapping puts for absent
// ones, and the model can be written and read back.
NewsModel storedNews(const QString& id) {
  return news::mapArticle(Json{{"id", json::toStd(id)}, {"title", "Stored " + json::toStd(id)}, {"published_on", 1}});
}

// Catches cache failures alone; an exception of another type passes through. The text for "no
// failure" matches none of the expected prefixes, so a step that wrongly succeeds fails its check.
QString cacheFailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const CacheException& e) {
    return e.message();
  }
  return QStringLiteral("<no failure>");
}

}  // namespace

NewsLocalTest::NewsLocalTest() = default;
NewsLocalTest::~NewsLocalTest() = default;

// Qt Test calls this before each test and each data row. The store has to be the counting one, as
// two tests cast it back to that type.
void NewsLocalTest::init() {
  store_ = std::make_shared<CountingPreferencesStore>();
  local_ = std::make_shared<NewsLocalDataSourceImpl>(store_);
}

// Each list has a key of its own, made of "news_cache_" and the given name. Caching an empty list
// writes "[]" and does not remove the key.
void NewsLocalTest::listsRoundTripUnderTheirKeys() {
  const QList<NewsModel> list = {storedNews("1"), storedNews("2")};
  local_->cacheNews("latest_all", list);
  local_->cacheNews("trending", {storedNews("3")});
  QCOMPARE(local_->getCachedNews("latest_all"), list);
  const Json stored = json::parse(store_->getString("news_cache_latest_all").value().toUtf8());
  QVERIFY(stored.is_array());
  QCOMPARE(stored.size(), 2u);
  QCOMPARE(stored[0]["id"].get<std::string>(), std::string("1"));
  QCOMPARE(local_->getCachedNews("trending").size(), 1);
  local_->cacheNews("latest_all", {});
  QCOMPARE(store_->getString("news_cache_latest_all").value(), QString("[]"));
}

void NewsLocalTest::unwrittenKeysGiveEmptyLists() {
  QVERIFY(local_->getCachedNews("latest_BTC").isEmpty());
  QVERIFY(local_->getBookmarkedNewsIds().isEmpty());
}

void NewsLocalTest::unreadableListsFail_data() {
  QTest::addColumn<QString>("stored");
  QTest::newRow("not JSON") << "[{";
  QTest::newRow("an object") << R"({"id":"1"})";
  QTest::newRow("an item not an object") << "[1]";
  // One item lacking its fields fails the whole list; the good item before it is not returned
  // alone.
  QTest::newRow("one bad item") << QString(R"([%1,{"id":"2"}])").arg(json::toQString(storedNews("1").toJson().dump()));
  // The brackets are balanced, so the depth of 300 is the one thing wrong with this text.
  QTest::newRow("nested too deeply") << QString(300, '[') + QString(300, ']');
}

void NewsLocalTest::unreadableListsFail() {
  QFETCH(QString, stored);
  store_->setString("news_cache_latest_all", stored);
  const QString message = cacheFailureOf([&] { local_->getCachedNews("latest_all"); });
  // The cause follows the prefix and differs from row to row, so just the start is compared.
  QVERIFY2(message.startsWith("Failed to get cached news: "), qPrintable(message));
  // A bookmark list that cannot be read fails its own way.
  store_->setString("bookmarked_news_ids", stored.left(2));
  QVERIFY(cacheFailureOf([&] { local_->getBookmarkedNewsIds(); }).startsWith("Failed to get bookmarked news IDs: "));
}

void NewsLocalTest::bookmarkOnceWriteOnce() {
  auto* counting = static_cast<CountingPreferencesStore*>(store_.get());
  // Two new ids make two writes, and they are stored in the order in which they were marked.
  local_->bookmarkNews("7");
  local_->bookmarkNews("9");
  QCOMPARE(counting->writes, 2);
  local_->bookmarkNews("7");
  QCOMPARE(counting->writes, 2);  // already there: nothing written
  QCOMPARE(store_->getString("bookmarked_news_ids").value(), QString(R"(["7","9"])"));
  QCOMPARE(local_->getBookmarkedNewsIds(), QStringList({"7", "9"}));
}

void NewsLocalTest::removeRewritesEvenWhenAbsent() {
  auto* counting = static_cast<CountingPreferencesStore*>(store_.get());
  store_->setString("bookmarked_news_ids", R"(["1","2","1"])");
  // The list was planted straight into the store, so the count starts anew to show the data
  // source's write alone.
  counting->writes = 0;
  local_->removeBookmark("5");
  QCOMPARE(counting->writes, 1);
  QCOMPARE(store_->getString("bookmarked_news_ids").value(), QString(R"(["1","2","1"])"));
  // ["1","2","1"] becomes ["2","1"].
  local_->removeBookmark("1");  // the first occurrence only
  QCOMPARE(local_->getBookmarkedNewsIds(), QStringList({"2", "1"}));
  // Nothing stored yet: an empty list is written.
  store_->remove("bookmarked_news_ids");
  local_->removeBookmark("1");
  QCOMPARE(store_->getString("bookmarked_news_ids").value(), QString("[]"));
}

// Items that are not texts are read as their JSON spelling, so 42 and "42" are the same bookmark.
void NewsLocalTest::storedNumbersReadAsTexts() {
  store_->setString("bookmarked_news_ids", R"([42, "a", 1.5, true, null])");
  QCOMPARE(local_->getBookmarkedNewsIds(), QStringList({"42", "a", "1.5", "true", "null"}));
  local_->bookmarkNews("42");  // found as text: nothing added
  QCOMPARE(local_->getBookmarkedNewsIds().size(), 5);
}

void NewsLocalTest::failuresCarryTheirPrefix() {
  store_->failWrites = true;
  QVERIFY(
      cacheFailureOf([&] { local_->cacheNews("trending", {storedNews("1")}); }).startsWith("Failed to cache news: "));
  QVERIFY(cacheFailureOf([&] { local_->bookmarkNews("1"); }).startsWith("Failed to bookmark news: "));
  QVERIFY(cacheFailureOf([&] { local_->removeBookmark("1"); }).startsWith("Failed to remove bookmark: "));
  store_->failWrites = false;
  // Marking and removing both read the list first. When that read fails, the message still carries
  // the prefix of the outer operation, and nothing is written over the unreadable text.
  store_->setString("bookmarked_news_ids", "nonsense");
  QVERIFY(cacheFailureOf([&] { local_->bookmarkNews("1"); }).startsWith("Failed to bookmark news: "));
  QVERIFY(cacheFailureOf([&] { local_->removeBookmark("1"); }).startsWith("Failed to remove bookmark: "));
  QCOMPARE(store_->getString("bookmarked_news_ids").value(), QString("nonsense"));  // left as it was
  // A value of another type under the key reads as absent, as the store's getters do.
  store_->setBool("news_cache_trending", true);
  QVERIFY(local_->getCachedNews("trending").isEmpty());
}
