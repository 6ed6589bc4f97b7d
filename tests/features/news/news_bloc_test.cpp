/*
 * Drives a NewsBloc with events and checks the exact states it emits, along with the calls that
 * reach its repository. A fixture wires the bloc's use cases to a scripted repository and a manual
 * clock, and a recorder turns states into short texts such as "Loaded(20 all marks=)". Most tests
 * send one event at a time through run(), which hands back the states recorded since the last
 * take. Tests with delayed answers add events directly and move the clock themselves. The last
 * test uses the real repository over loopback servers, to follow paging online and offline.
 */
#include "features/news/news_bloc_test.h"

#include <QTest>

#include "core/time/clock.h"
#include "features/news/domain/repositories/news_repository.h"
#include "features/news/domain/usecases/get_latest_news_usecase.h"
#include "features/news/domain/usecases/get_news_categories_usecase.h"
#include "features/news/domain/usecases/get_trending_news_usecase.h"
#include "features/news/domain/usecases/search_news_usecase.h"
#include "features/news/news_harness.h"
#include "features/news/presentation/bloc/news_bloc.h"
#include "support/state_recorder.h"

using namespace qv;

namespace {

// Both ends are included: idRange(1, 3) gives "1", "2", "3". A `last` below `first` gives an empty
// list.
QStringList idRange(int first, int last) {
  QStringList ids;
  for (int i = first; i <= last; ++i) ids.append(QString::number(i));
  return ids;
}

// Ids run on from `first`, so newsPage(20, 21) holds 21 to 40 and pages can be told apart by id
// alone. A count of 0 gives an empty page.
QList<NewsEntity> newsPage(int count, int first = 1) {
  QList<NewsEntity> out;
  for (int i = 0; i < count; ++i) {
    NewsEntity n;
    n.id = QString::number(first + i);
    n.title = "Article " + n.id;
    out.append(n);
  }
  return out;
}

// A news repository answering from scripts, counting its calls; answers wait
// `delayMs` on the manual clock when set.
class ScriptedNewsRepository : public NewsRepository {
 public:
  // The clock is kept by reference, so it has to outlive the repository and any answer still
  // waiting on it.
  explicit ScriptedNewsRepository(ManualClock& clock) : clock_(clock) {}

  QCoro::Task<Result<QList<NewsEntity>>> getLatestNews(std::optional<QString> category, int, int offset) override {
    // "-" stands for no category: the first page of the latest list logs "-@0", the second page of
    // BTC "BTC@20".
    latestCalls.append(category.value_or("-") + "@" + QString::number(offset));
    // The call is logged before this wait, so a request still parked on the clock already counts.
    // The script is read after it, so a test may change the answer while the request is out.
    co_await wait();
    if (latestFailure) co_return fail(ServerFailure(*latestFailure));
    co_return latest(category, offset);
  }
  QCoro::Task<Result<QList<NewsEntity>>> getTrendingNews(int, int) override {
    ++trendingCalls;
    co_await wait();
    co_return QList<NewsEntity>(trending);  // a copy: the task moves from what it is given
  }
  QCoro::Task<Result<QList<NewsEntity>>> searchNews(QString query, std::optional<QString>, int, int) override {
    searches.append(query);
    co_await wait();
    co_return Result<QList<NewsEntity>>(searchAnswer);
  }
  QCoro::Task<Result<QList<NewsCategoryEntity>>> getNewsCategories() override {
    ++categoryCalls;
    // Categories do not wait on `delayMs`: the failure or the one fixed category comes back
    // without a clock advance.
    if (categoriesFailure) co_return fail(ServerFailure(*categoriesFailure));
    co_return QList<NewsCategoryEntity>{{"BTC", "Bitcoin", "B", true}};
  }
  QCoro::Task<Result<NewsEntity>> getNewsById(QString) override { co_return fail(NotFoundFailure("none")); }
  QCoro::Task<Result<QList<NewsEntity>>> getBookmarkedNews() override {
    ++bookmarkedCalls;
    // Bookmarks have a delay of their own, so this read can lag behind the lists. The ids are read
    // after the wait and pass through toInt(), so stored ids have to be numeric: "abc" would come
    // back as article "0".
    if (bookmarkedDelayMs > 0) co_await clock_.delay(bookmarkedDelayMs);
    QList<NewsEntity> out;
    for (const QString& id : storedBookmarks) out += newsPage(1, id.toInt());
    co_return out;
  }
  QCoro::Task<Result<void>> bookmarkNews(QString id) override {
    // Marking an id twice stores it once, which is why removing one occurrence is enough to clear
    // the mark.
    if (!storedBookmarks.contains(id)) storedBookmarks.append(id);
    co_return Result<void>();
  }
  QCoro::Task<Result<void>> removeBookmark(QString id) override {
    storedBookmarks.removeOne(id);
    co_return Result<void>();
  }

  // Offsets count from 0 and ids from 1, so offset 20 answers 21 to 40. This default never runs
  // out; a test of the list's end has to replace it.
  std::function<QList<NewsEntity>(std::optional<QString>, int)> latest = [](auto, int offset) {
    return newsPage(20, offset + 1);
  };
  // While set, latest requests fail with this text and `latest` is not asked.
  std::optional<QString> latestFailure;
  std::optional<QString> categoriesFailure;
  // Trending ids start at 500 and search ids at 900, well away from the first latest pages, so an
  // id shows which script an article came from.
  QList<NewsEntity> trending = newsPage(10, 500);
  Result<QList<NewsEntity>> searchAnswer = newsPage(3, 900);
  QStringList storedBookmarks;
  qint64 delayMs = 0;
  qint64 bookmarkedDelayMs = 0;

  QStringList latestCalls;
  QStringList searches;
  int trendingCalls = 0;
  int categoryCalls = 0;
  int bookmarkedCalls = 0;

 private:
  // With a delay of 0 nothing is awaited on the clock, and the answer comes without an advance.
  QCoro::Task<void> wait() {
    if (delayMs > 0) co_await clock_.delay(delayMs);
  }
  ManualClock& clock_;
};

// Folds a state into one line so that a whole sequence compares as a list of strings. A BTC list
// of 40 at its end with ids 2 and 3 marked reads "Loaded(40 BTC end marks=2,3)". Anything not
// written here, such as the categories, goes unseen and has to be checked on the state itself.
QString describeNews(const NewsState& s) {
  return std::visit(
      [](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, NewsInitial>) return "Initial";
        if constexpr (std::is_same_v<T, NewsLoading>) return "Loading";
        if constexpr (std::is_same_v<T, NewsLoaded>) {
          return QString("Loaded(%1 %2%3%4 marks=%5)")
              .arg(v.news.size())
              .arg(v.selectedCategory.value_or("all"))
              .arg(v.hasReachedMax ? " end" : "")
              .arg(v.isRefreshing ? " refreshing" : "")
              .arg(v.bookmarkedIds.join(','));
        }
        if constexpr (std::is_same_v<T, NewsSearchLoaded>) {
          // Giving arg() two texts at once fills both places in one pass, so a query that itself
          // holds "%3" is left as typed.
          return QString("Search(%1 '%2' marks=%3)").arg(v.news.size()).arg(v.query, v.bookmarkedIds.join(','));
        }
        if constexpr (std::is_same_v<T, NewsTrendingLoaded>) {
          return QString("Trending(%1 marks=%2)").arg(v.news.size()).arg(v.bookmarkedIds.join(','));
        }
        if constexpr (std::is_same_v<T, NewsBookmarkedLoaded>) {
          return QString("Bookmarked(%1 marks=%2)").arg(v.news.size()).arg(v.bookmarkedIds.join(','));
        }
        if constexpr (std::is_same_v<T, NewsEmpty>) return "Empty(" + v.message + ")";
        if constexpr (std::is_same_v<T, NewsError>) return "Error(" + v.message + ")";
        // A state type without a branch above reads as "?", which matches none of the expected
        // texts.
        return "?";
      },
      s);
}

// Owns one bloc with everything it talks to. The order of the members and of the steps in the
// destructor matters, because the parts refer to each other.
struct NewsBlocFixture {
  explicit NewsBlocFixture(QStringList bookmarks = {}) {
    // Has to come before the bloc is built, since the bloc reads the stored ids at construction.
    repository->storedBookmarks = std::move(bookmarks);
    bloc = makeStateHolder<NewsBloc>(std::make_shared<GetLatestNewsUseCase>(repository),
                                     std::make_shared<GetTrendingNewsUseCase>(repository),
                                     std::make_shared<SearchNewsUseCase>(repository),
                                     std::make_shared<GetNewsCategoriesUseCase>(repository), repository, clock);
    recorder = std::make_unique<test::StateRecorder<NewsBloc>>(*bloc, describeNews);
  }
  // The recorder was given the bloc by reference, so it goes before the bloc. The clock and
  // repository are members and still alive while this body runs; advancing by an hour covers the
  // longest delay set here, 5 seconds.
  ~NewsBlocFixture() {
    recorder.reset();
    bloc.reset();
    // Handlers parked on the manual clock end before it goes.
    clock.advance(3'600'000);
  }
  // Gives back just the states this event caused, as take() after the previous event emptied the
  // record. The clock does not move in here, so an answer waiting on a delay would not arrive.
  QStringList run(NewsEvent event) {
    bloc->add(std::move(event));
    recorder->waitIdle();
    return recorder->take();
  }

  // Declared first and so destroyed last: the repository and the bloc are both given this clock.
  ManualClock clock;
  std::shared_ptr<ScriptedNewsRepository> repository = std::make_shared<ScriptedNewsRepository>(clock);
  std::shared_ptr<NewsBloc> bloc;
  std::unique_ptr<test::StateRecorder<NewsBloc>> recorder;
};

}  // namespace

void NewsBlocTest::loadShowsLoadingThenTheList() {
  NewsBlocFixture f;
  QCOMPARE(f.run(NewsLoadRequested{}), QStringList({"Loading", "Loaded(20 all marks=)"}));
  // One call, with no category and from the top of the list.
  QCOMPARE(f.repository->latestCalls, QStringList({"-@0"}));
  // The categories join the list on screen.
  QCOMPARE(f.run(NewsCategoriesLoadRequested{}), QStringList({"Loaded(20 all marks=)"}));
  // The described text does not show categories, so the same "Loaded" line appears again and the
  // list itself is checked here.
  QCOMPARE(std::get<NewsLoaded>(f.bloc->state()).categories.size(), 1);
  QCOMPARE(f.run(NewsCategoriesLoadRequested{}), QStringList());  // fresh: the same state
  QCOMPARE(f.repository->categoryCalls, 1);
}

// Both lists are fetched at the same clock time, so one advance ages them together. At 299 seconds
// the latest list is shown without "Loading"; at 299 + 1 = 300 seconds it is fetched again, so the
// limit itself already counts as stale.
void NewsBlocTest::freshnessEndsAtFiveMinutes() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  f.run(NewsLoadTrendingRequested{});
  f.clock.advance(299'000);
  QCOMPARE(f.run(NewsTabChanged{0}), QStringList({"Loaded(20 all marks=)"}));
  QCOMPARE(f.repository->latestCalls.size(), 1);
  f.clock.advance(1'000);
  QCOMPARE(f.run(NewsTabChanged{0}), QStringList({"Loading", "Loaded(20 all marks=)"}));
  QCOMPARE(f.repository->latestCalls.size(), 2);
  // Trending was not looked at in between, and its own age of 300 seconds makes it fetch a second
  // time.
  QCOMPARE(f.run(NewsTabChanged{1}), QStringList({"Loading", "Trending(10 marks=)"}));
  QCOMPARE(f.repository->trendingCalls, 2);
}

// Numbers on both sides of the known tabs are ignored: no state is emitted and the one call is
// that of the first load.
void NewsBlocTest::unknownTabsDoNothing() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  QCOMPARE(f.run(NewsTabChanged{4}), QStringList());
  QCOMPARE(f.run(NewsTabChanged{-1}), QStringList());
  QCOMPARE(f.repository->latestCalls.size(), 1);
}

// A full first page leaves the end open. The empty second page adds nothing but sets the end mark,
// and from then on a further request neither emits a state nor reaches the repository.
void NewsBlocTest::pagingToTheEnd() {
  NewsBlocFixture f;
  f.repository->latest = [](auto, int offset) { return offset == 0 ? newsPage(20) : QList<NewsEntity>(); };
  QCOMPARE(f.run(NewsLoadRequested{}).last(), QString("Loaded(20 all marks=)"));
  QCOMPARE(f.run(NewsLoadMoreRequested{}), QStringList({"Loaded(20 all end marks=)"}));
  QCOMPARE(f.run(NewsLoadMoreRequested{}), QStringList());
  QCOMPARE(f.repository->latestCalls, QStringList({"-@0", "-@20"}));
}

// Coming back to a category shows its kept list with no "Loading" and no call. Loading more then
// has to go on from that list, at BTC@20, and join to it: 20 + 20 = 40. Starting over would log
// BTC@0.
void NewsBlocTest::cachedCategoryThenLoadMoreAsksAfterIt() {
  NewsBlocFixture f;
  QCOMPARE(f.run(NewsCategoryChanged{QString("BTC")}), QStringList({"Loading", "Loaded(20 BTC marks=)"}));
  f.run(NewsCategoryChanged{QString("ETH")});
  QCOMPARE(f.run(NewsCategoryChanged{QString("BTC")}), QStringList({"Loaded(20 BTC marks=)"}));  // cached
  QCOMPARE(f.run(NewsLoadMoreRequested{}), QStringList({"Loaded(40 BTC marks=)"}));
  QCOMPARE(f.repository->latestCalls, QStringList({"BTC@0", "ETH@0", "BTC@20"}));
}

void NewsBlocTest::secondLoadMoreWhileOneIsOutIsIgnored() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  // Set after the first load, so that the first page arrives at once and just the later requests
  // wait.
  f.repository->delayMs = 1'000;
  f.bloc->add(NewsLoadMoreRequested{});
  f.bloc->add(NewsLoadMoreRequested{});
  // A refresh is dropped as well while a page is out: it leaves neither a call nor a "refreshing"
  // state behind.
  f.bloc->add(NewsRefreshRequested{});
  f.clock.advance(1'000);
  f.recorder->waitIdle();
  QCOMPARE(f.repository->latestCalls, QStringList({"-@0", "-@20"}));
  QCOMPARE(f.recorder->take(), QStringList({"Loaded(40 all marks=)"}));
  // Once it is back, the next one goes out.
  f.bloc->add(NewsLoadMoreRequested{});
  f.clock.advance(1'000);
  f.recorder->waitIdle();
  // The guard is lifted with the answer, and the offset has moved on to the 40 articles now
  // listed.
  QCOMPARE(f.repository->latestCalls.last(), QString("-@40"));
}

// The second request for a marked id emits nothing, so the mark can be removed with one request.
void NewsBlocTest::bookmarkingAMarkedIdChangesNothing() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  QCOMPARE(f.run(NewsBookmarkRequested{"3"}), QStringList({"Loaded(20 all marks=3)"}));
  QCOMPARE(f.run(NewsBookmarkRequested{"3"}), QStringList());
  QCOMPARE(f.run(NewsRemoveBookmarkRequested{"3"}), QStringList({"Loaded(20 all marks=)"}));
}

void NewsBlocTest::removingTheLastBookmarkOnBookmarks() {
  NewsBlocFixture f({"7"});
  f.recorder->waitIdle();
  QCOMPARE(f.run(NewsTabChanged{3}), QStringList({"Bookmarked(1 marks=7)"}));  // read at construction
  // Removing the last mark leaves the list in view with 0 articles. The "Empty" state comes with
  // the next load, which reads the repository again.
  QCOMPARE(f.run(NewsRemoveBookmarkRequested{"7"}), QStringList({"Bookmarked(0 marks=)"}));
  QCOMPARE(f.run(NewsLoadBookmarkedRequested{}), QStringList({"Loading", "Empty(No bookmarked news found)"}));
  // One read at construction and one for the explicit load; opening the tab used the ids and
  // articles already there.
  QCOMPARE(f.repository->bookmarkedCalls, 2);
}

void NewsBlocTest::idsArrivingLateAreShown() {
  ManualClock* clock = nullptr;
  NewsBlocFixture f({"2"});
  clock = &f.clock;
  // The first bloc read its ids at once; a slow read arrives after the first list.
  f.repository->bookmarkedDelayMs = 5'000;
  f.bloc = makeStateHolder<NewsBloc>(std::make_shared<GetLatestNewsUseCase>(f.repository),
                                     std::make_shared<GetTrendingNewsUseCase>(f.repository),
                                     std::make_shared<SearchNewsUseCase>(f.repository),
                                     std::make_shared<GetNewsCategoriesUseCase>(f.repository), f.repository, *clock);
  test::StateRecorder<NewsBloc> recorder(*f.bloc, describeNews);
  f.bloc->add(NewsLoadRequested{});
  // Waits for a count of states, because the bookmark read is still parked and will not end until
  // the clock moves.
  QVERIFY(test::waitUntil([&] { return recorder.states.size() == 2; }));
  // Releases the slow read. The list on screen has to be emitted a third time, now with the mark,
  // without another "Loading".
  clock->advance(5'000);
  recorder.waitIdle();
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(20 all marks=)", "Loaded(20 all marks=2)"}));
}

// The same event ends in three ways: a list, an empty answer with its own message, or an error for
// a query under two characters.
void NewsBlocTest::searchOutcomes() {
  NewsBlocFixture f;
  QCOMPARE(f.run(NewsSearchRequested{"btc"}), QStringList({"Loading", "Search(3 'btc' marks=)"}));
  f.repository->searchAnswer = QList<NewsEntity>();
  QCOMPARE(f.run(NewsSearchRequested{"zzz"}), QStringList({"Loading", "Empty(No news found for your search)"}));
  QCOMPARE(f.run(NewsSearchRequested{"b"}),
           QStringList({"Loading", "Error(Search query must be at least 2 characters)"}));
  // The one-letter query "b" is missing here, so it was refused before the repository was asked.
  QCOMPARE(f.repository->searches, QStringList({"btc", "zzz"}));
  // Retry shows the current tab again.
  QCOMPARE(f.run(NewsTabChanged{0}), QStringList({"Loading", "Loaded(20 all marks=)"}));
}

void NewsBlocTest::noLoadMoreOnSearchResults() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  // Twenty results fill a whole page, so a short answer cannot be the reason that nothing more is
  // loaded.
  f.repository->searchAnswer = newsPage(20, 900);
  f.run(NewsSearchRequested{"btc"});
  QCOMPARE(f.run(NewsLoadMoreRequested{}), QStringList());
  QCOMPARE(f.repository->latestCalls.size(), 1);
  // The search results stay on screen; the request does not fall back to the latest list loaded
  // earlier.
  QVERIFY(std::holds_alternative<NewsSearchLoaded>(f.bloc->state()));
}

// The error takes the place of the loaded list, although the list itself had arrived. A refresh
// from there has nothing to mark, so its failure is the one state emitted.
void NewsBlocTest::failingCategoriesReplaceTheView() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  f.repository->categoriesFailure = "No internet connection";
  QCOMPARE(f.run(NewsCategoriesLoadRequested{}), QStringList({"Error(No internet connection)"}));
  f.repository->latestFailure = "down";
  QCOMPARE(f.run(NewsRefreshRequested{}), QStringList({"Error(down)"}));  // no list on screen to mark refreshing
}

// An empty answer is not kept as fresh: with no time passed, the same tab shows "Loading" and asks
// again.
void NewsBlocTest::emptyTrendingIsFetchedAgain() {
  NewsBlocFixture f;
  f.repository->trending = {};
  QCOMPARE(f.run(NewsTabChanged{1}), QStringList({"Loading", "Empty(No trending news found)"}));
  QCOMPARE(f.run(NewsTabChanged{1}), QStringList({"Loading", "Empty(No trending news found)"}));
  QCOMPARE(f.repository->trendingCalls, 2);
}

// The old 20 articles stay in view while the refresh runs, then the 5 new ones replace them. Five
// is less than a full page, so the end mark is set at the same time.
void NewsBlocTest::refreshKeepsTheViewAndReplacesTheList() {
  NewsBlocFixture f;
  f.run(NewsLoadRequested{});
  f.repository->latest = [](auto, int) { return newsPage(5, 100); };
  QCOMPARE(f.run(NewsRefreshRequested{}),
           QStringList({"Loaded(20 all refreshing marks=)", "Loaded(5 all end marks=)"}));
  QCOMPARE(f.run(NewsTabChanged{0}), QStringList());  // the refreshed list is fresh and shown
}

// Articles published while the trader reads push the older ones down, so the
// next page starts with one already on screen: it is listed once, and the
// page after asks from where the service's list now stands.
void NewsBlocTest::loadMoreListsEachArticleOnce_data() {
  QTest::addColumn<QString>("category");  // empty: the latest list
  QTest::newRow("latest") << "";
  QTest::newRow("a category") << "BTC";
}

// Runs once for each row of the table above, which Qt Test fills first. The same rule is checked
// for the latest list and for a category.
void NewsBlocTest::loadMoreListsEachArticleOnce() {
  QFETCH(QString, category);
  NewsBlocFixture f;
  // Offset 20 answers 20 to 39 instead of 21 to 40, so article 20 comes twice. Later offsets
  // follow the same shift: 40 answers 40 to 59.
  f.repository->latest = [](auto, int offset) { return newsPage(20, offset == 0 ? 1 : offset); };
  if (category.isEmpty()) {
    f.run(NewsLoadRequested{});
  } else {
    f.run(NewsCategoryChanged{category});
  }
  const QString shown = category.isEmpty() ? QString("all") : category;
  // 20 + 20 articles were read, and the repeated 20 is listed once, which leaves 39.
  QCOMPARE(f.run(NewsLoadMoreRequested{}), QStringList({QString("Loaded(39 %1 marks=)").arg(shown)}));
  QCOMPARE(test::articleIds(std::get<NewsLoaded>(f.bloc->state()).news), idRange(1, 39));
  f.run(NewsLoadMoreRequested{});
  // The offset counts the 40 articles read and not the 39 listed. Asking from 39 would bring 39 to
  // 58 and repeat an article again.
  QCOMPARE(f.repository->latestCalls.last(), (category.isEmpty() ? QString("-") : category) + "@40");
  QCOMPARE(test::articleIds(std::get<NewsLoaded>(f.bloc->state()).news), idRange(1, 59));
}

// Pages 1-20 and 21-40 were read online. Offline, the page still open ends its
// list where it is; a page opened afresh shows the stored first page, whose
// "Load More" ends the list instead of showing a page again.
void NewsBlocTest::offlineShowsTheStoredFirstPageOnly() {
  // Declared before the blocs, so the servers, clock and repository outlive them.
  test::NewsHarness h;
  h.news.on("GET", test::NewsHarness::kListPath, [](const backend::RecordedRequest& request) {
    const int offset = request.query.queryItemValue("offset").toInt();
    return backend::Reply::json(test::newsAnswer(test::newsArticles(20, offset + 1)));
  });
  // Blocs made here share one repository and its store but no state of their own, so a second one
  // stands for a page opened anew.
  auto newsPageBloc = [&h] {
    return makeStateHolder<NewsBloc>(std::make_shared<GetLatestNewsUseCase>(h.repository),
                                     std::make_shared<GetTrendingNewsUseCase>(h.repository),
                                     std::make_shared<SearchNewsUseCase>(h.repository),
                                     std::make_shared<GetNewsCategoriesUseCase>(h.repository), h.repository, h.clock);
  };
  // A state that is not a list gives a marker text, so the comparison fails with a readable
  // difference and no missing pointer is followed.
  auto shownIds = [](const NewsBloc& bloc) {
    const auto* loaded = std::get_if<NewsLoaded>(&bloc.state());
    return loaded ? test::articleIds(loaded->news) : QStringList({"not a list"});
  };
  const auto open = newsPageBloc();
  test::StateRecorder<NewsBloc> openPage(*open, describeNews);
  open->add(NewsLoadRequested{});
  openPage.waitIdle();
  open->add(NewsLoadMoreRequested{});
  openPage.waitIdle();
  QCOMPARE(shownIds(*open), idRange(1, 40));
  openPage.take();

  // From here on the harness reports no connection, while the store keeps what the online reads
  // wrote.
  h.network->connected = false;
  open->add(NewsLoadMoreRequested{});
  openPage.waitIdle();
  QCOMPARE(shownIds(*open), idRange(1, 40));
  // The failed continuation shows as a normal end of the list, not as an error, and the 40
  // articles stay.
  QCOMPARE(openPage.take(), QStringList({"Loaded(40 all end marks=)"}));

  const auto reopened = newsPageBloc();
  test::StateRecorder<NewsBloc> page(*reopened, describeNews);
  reopened->add(NewsLoadRequested{});
  page.waitIdle();
  QCOMPARE(shownIds(*reopened), idRange(1, 20));
  reopened->add(NewsLoadMoreRequested{});
  page.waitIdle();
  QCOMPARE(shownIds(*reopened), idRange(1, 20));
  QCOMPARE(page.take(), QStringList({"Loading", "Loaded(20 all marks=)", "Loaded(20 all end marks=)"}));
  reopened->add(NewsLoadMoreRequested{});
  page.waitIdle();
  // Once the end is marked, another request changes nothing.
  QCOMPARE(page.take(), QStringList());
  // Just the two online pages reached the server.
  QCOMPARE(h.listRequests(), 2);
}
