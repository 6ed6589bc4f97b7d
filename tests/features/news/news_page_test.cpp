/*
 * Drives the real news page in a window, with its use cases and bloc, against a local server whose
 * answers the fixture scripts. A test clicks or types, moves the manual clock where time matters,
 * waits for the view or the card count to settle, then reads what the page shows. The server's
 * recorded requests tell a fetched list from a cached one. Theme and URL opener are shared by the
 * whole process, so changes to them have to be put back. Smaller tests build a search bar or a
 * card alone, without the page.
 */
#include "features/news/news_page_test.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/network/plain_http_client.h"
#include "core/platform/url_opener.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/time_ago.h"
#include "core/widgets/page_stack.h"
#include "features/news/domain/usecases/get_latest_news_usecase.h"
#include "features/news/domain/usecases/get_news_categories_usecase.h"
#include "features/news/domain/usecases/get_trending_news_usecase.h"
#include "features/news/domain/usecases/search_news_usecase.h"
#include "features/news/news_harness.h"
#include "features/news/presentation/bloc/news_bloc.h"
#include "features/news/presentation/pages/news_page.h"
#include "features/news/presentation/widgets/news_category_tabs.h"
#include "features/news/presentation/widgets/news_image_loader.h"
#include "features/news/presentation/widgets/news_item.h"
#include "features/news/presentation/widgets/news_list.h"
#include "features/news/presentation/widgets/news_search_bar.h"
#include "support/screen_checks.h"

using namespace qv;
using backend::Reply;

namespace {

// The PNG is encoded in memory through a buffer over bytes, so a server route can hand out a
// picture that really decodes, with no file on disk.
QByteArray pngBytes(QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Articles whose pictures the news stand-in serves; `first` sets the ids.
Json pagedArticles(int count, int first, const QString& pictureBase, const std::string& title = "Markets today") {
  Json list = test::newsArticles(count, first, title);
  // Each address follows from the article's numeric id: article 21 asks for /img/21.png on the
  // given base.
  for (auto& a : list)
    a["imageurl"] = json::toStd(pictureBase + "/img/" + QString::number(a["id"].get<int>()) + ".png");
  return list;
}

// The news page in a window against the news stand-in, on the harness's clock.
struct NewsPageFixture {
  // The route handler below captures this, so the fixture must stay where it was built; its
  // declared destructor and unique_ptr member rule out both moving and copying it.
  explicit NewsPageFixture(QSize size = {700, 900}) {
    // The answer depends on the shape of the query, tested in this order: popular sort, then a
    // category, then a query with no offset, which is how a search looks, and last the paged
    // latest list. The lists differ in length and ids, so the card count shows which one arrived.
    h.news.on("GET", test::NewsHarness::kListPath, [this](const backend::RecordedRequest& r) {
      const QString sort = r.query.queryItemValue("sortOrder");
      const int offset = r.query.queryItemValue("offset").toInt();
      if (sort == u"popular") return Reply::json(test::newsAnswer(pagedArticles(10, 500, h.news.baseUrl())));
      if (r.query.hasQueryItem("categories")) {
        return Reply::json(test::newsAnswer(pagedArticles(6, 300, h.news.baseUrl())));
      }
      if (!r.query.hasQueryItem("offset")) {
        // Three of the eight articles have BTC in the title, so a search for "bt" ends with three
        // cards, not eight.
        Json found = pagedArticles(3, 900, h.news.baseUrl(), "BTC rally");
        for (const Json& other : pagedArticles(5, 950, h.news.baseUrl())) found.push_back(other);
        return Reply::json(test::newsAnswer(found));  // the service's 100, searched here
      }
      // Offset 0 gives ids 1 to 20, offset 20 gives ids 21 to 25; the short second page is what
      // ends the paging.
      return Reply::json(test::newsAnswer(pagedArticles(offset == 0 ? 20 : 5, offset + 1, h.news.baseUrl())));
    });
    const QByteArray picture = pngBytes({160, 90}, QColor(0x3B82F6));
    h.news.onPrefix("GET", "/img/", [picture](const backend::RecordedRequest&) { return Reply::text(picture); });
    pictures = std::make_shared<PlainHttpClient>();
    bloc = makeStateHolder<NewsBloc>(std::make_shared<GetLatestNewsUseCase>(h.repository),
                                     std::make_shared<GetTrendingNewsUseCase>(h.repository),
                                     std::make_shared<SearchNewsUseCase>(h.repository),
                                     std::make_shared<GetNewsCategoriesUseCase>(h.repository), h.repository, h.clock);
    page = new NewsPage(bloc, pictures, h.clock);
    // From here on the fixture's own pointer is null, so tests reach the bloc through
    // page->bloc().
    bloc.reset();  // the page owns it
    stack = std::make_unique<PageStack>(new QWidget);
    stack->push(page);
    stack->resize(size);
    stack->show();
  }
  // The widgets go first, while the harness, its clock and the picture client still exist. Then
  // the opener hook is emptied, because a test may have installed a lambda that refers to its own
  // local variables.
  ~NewsPageFixture() {
    stack.reset();
    UrlOpener::setPlatformForTesting({});
  }
  // The view alone is not enough: a list from the previous step may still be on show while a
  // handler is loading the next one. Waiting for zero running handlers as well means the state has
  // settled. Returns false after five seconds.
  bool waitForView(NewsPage::View view) {
    return QTest::qWaitFor([&] { return page->view() == view && page->bloc().runningHandlers() == 0; }, 5000);
  }
  int cards() const { return int(page->list()->cards().size()); }
  // Looks at the list path alone, so picture downloads do not disturb the totals the tests
  // compare.
  QList<backend::RecordedRequest> listRequests() const { return h.news.requestsTo(test::NewsHarness::kListPath); }

  // Declared first and therefore destroyed last, since the members below work with its repository,
  // clock and server.
  test::NewsHarness h;
  std::shared_ptr<PlainHttpClient> pictures;
  std::shared_ptr<NewsBloc> bloc;
  // The fixture does not delete it: it was handed to stack and must not be used once stack is
  // reset.
  NewsPage* page = nullptr;
  std::unique_ptr<PageStack> stack;
};

// Builds an entity for cards made without the page. It is dated ten minutes before the real time,
// not the harness's clock, and has no picture address; a test that needs another address sets the
// field afterwards.
NewsEntity article(QString title, QStringList categories = {}, QString sentiment = "neutral") {
  NewsEntity n;
  n.id = "a1";
  n.title = std::move(title);
  n.summary = "Short summary of the day.";
  n.url = "https://news.example/a1";
  n.source = "Daily Coin";
  n.publishedAt = QDateTime::currentDateTime().addSecs(-600);
  n.categories = std::move(categories);
  n.sentiment = std::move(sentiment);
  n.readTime = 1;
  return n;
}

}  // namespace

// Qt Test calls this after each test function and each data row, failed ones too, so a dark row
// cannot colour the test that follows.
void NewsPageTest::cleanup() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// Pages through the whole latest list: 20 cards from one request, then 5 more from a second, after
// which the button for more must be gone.
void NewsPageTest::opensOnLatestAndPagesOnDemand() {
  NewsPageFixture f;
  QVERIFY(f.waitForView(NewsPage::View::list));
  QCOMPARE(f.cards(), 20);
  QCOMPARE(f.page->currentTab(), int(NewsPage::latest));
  QVERIFY(!f.page->categoryChips()->isVisible());
  QVERIFY(f.page->list()->loadMoreButton()->isVisible());
  QCOMPARE(f.listRequests().size(), 1);

  f.page->list()->loadMoreButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 25; }, 5000));
  // The offset asked for equals the number of cards already held, so page two starts right after
  // article 20.
  QCOMPARE(f.listRequests().last().query.queryItemValue("offset"), QString("20"));
  // Five came back: the end; the first twenty cards stayed where they were.
  QVERIFY(!f.page->list()->loadMoreButton()->isVisible());
  QCOMPARE(f.page->list()->cards().first()->news().id, QString("1"));
}

// Visits the tabs in turn and recognises each list by its length: 10 trending, 20 latest, 6 for a
// category, none bookmarked.
void NewsPageTest::tabsShowTheirLists() {
  NewsPageFixture f;
  QVERIFY(f.waitForView(NewsPage::View::list));

  f.page->tapTab(NewsPage::trending);
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 10; }, 5000));
  QCOMPARE(f.listRequests().last().query.queryItemValue("sortOrder"), QString("popular"));
  QVERIFY(!f.page->list()->loadMoreButton()->isVisible());

  f.page->tapTab(NewsPage::categories);
  QVERIFY(f.page->categoryChips()->isVisible());
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 20; }, 5000));  // the cached latest list
  QCOMPARE(f.page->categoryChips()->selectedId(), QString("all"));
  // Until a chip is chosen the tab shows "all"; choosing BTC puts the category in the query and
  // replaces the 20 cards with the 6 of that answer.
  f.page->categoryChips()->chipButton("BTC")->click();
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 6; }, 5000));
  QCOMPARE(f.listRequests().last().query.queryItemValue("categories"), QString("BTC"));
  QCOMPARE(f.page->categoryChips()->selectedId(), QString("BTC"));

  f.page->tapTab(NewsPage::bookmarks);
  // Nothing has been bookmarked in this harness, so the tab has to show its empty message and hide
  // the chips again.
  QVERIFY(f.waitForView(NewsPage::View::empty));
  QCOMPARE(f.page->viewMessage(), QString("No bookmarked news found"));
  QVERIFY(!f.page->categoryChips()->isVisible());

  // Latest again within five minutes: no request.
  const int before = int(f.listRequests().size());
  // The test does not advance the harness's clock, so however long the waits above really took,
  // the latest list has not aged.
  f.page->tapTab(NewsPage::latest);
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 20; }, 5000));
  QCOMPARE(int(f.listRequests().size()), before);
}

// Covers the search from typing to clearing: the pause holds the request back, and an emptied
// field brings the tab's list back.
void NewsPageTest::searchPausesAndComesBack() {
  NewsPageFixture f;
  QVERIFY(f.waitForView(NewsPage::View::list));
  QLineEdit* field = f.page->searchBar()->field();
  QTest::keyClicks(field, "bt");
  QVERIFY(f.page->searchBar()->hasPendingSearch());
  // Typing merely starts the pause; moving the manual clock by its full length lets the search go
  // out without a real delay.
  f.h.clock.advance(NewsSearchBar::kPauseMs);
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 3; }, 5000));
  QVERIFY(!f.listRequests().last().query.hasQueryItem("offset"));  // the search's own request
  QVERIFY(!f.page->list()->loadMoreButton()->isVisible());

  const int before = int(f.listRequests().size());
  // Clearing the field ends the search, and the 20 latest cards return from what is already held:
  // the request count must not change.
  field->clear();
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 20; }, 5000));
  QCOMPARE(int(f.listRequests().size()), before);
  QCOMPARE(f.page->currentTab(), int(NewsPage::latest));
}

void NewsPageTest::searchBarPause_data() {
  QTest::addColumn<QStringList>("edits");  // each a whole text; "<enter>" submits, "<clear>" clears
  QTest::addColumn<QStringList>("searched");
  QTest::newRow("b then bt") << QStringList{"b", "bt"} << QStringList{"bt"};
  // "bt" is still waiting when the text shrinks to one letter. That drops the pending search, and
  // "b" alone is too short to start another, so nothing is reported.
  QTest::newRow("bt then b") << QStringList{"bt", "b"} << QStringList{};
  // Enter skips the two-letter minimum of the pause: the bar passes "b" on, and the refusal comes
  // from further along, as the failed-search test shows.
  QTest::newRow("enter on b") << QStringList{"b", "<enter>"} << QStringList{"b"};
  // An emptied field does report, with an empty text, since that is how the page learns to leave
  // the search.
  QTest::newRow("emptied") << QStringList{"eth", ""} << QStringList{""};
  QTest::newRow("clear button") << QStringList{"eth", "<clear>"} << QStringList{""};
  QTest::newRow("spaces trimmed") << QStringList{"  sol  "} << QStringList{"sol"};
}

// Plays a row's edits on a bar without a page and compares everything the bar reported, in order,
// so an extra call fails the test as surely as a lost one.
void NewsPageTest::searchBarPause() {
  QFETCH(QStringList, edits);
  QFETCH(QStringList, searched);
  ManualClock clock;
  QStringList calls;
  // The bar's callback writes to calls and the bar runs on clock, so both are declared before it
  // and outlive it.
  NewsSearchBar bar([&](const QString& t) { calls.append(t); }, clock);
  for (const QString& edit : edits) {
    if (edit == u"<enter>") {
      QTest::keyClick(bar.field(), Qt::Key_Return);
    } else if (edit == u"<clear>") {
      bar.field()->clear();
    } else {
      bar.field()->setText(edit);
    }
    // This step must stay shorter than the pause. In the "emptied" row "eth" has waited 200 ms
    // when the text is wiped; with a shorter pause it would have been reported as well.
    clock.advance(200);
  }
  clock.advance(NewsSearchBar::kPauseMs);
  QCOMPARE(calls, searched);
}

// After a refused search, Retry loads the current tab again instead of repeating the query, which
// would be refused for the same reason.
void NewsPageTest::retryAfterAFailedSearchShowsTheTab() {
  NewsPageFixture f;
  QVERIFY(f.waitForView(NewsPage::View::list));
  QTest::keyClicks(f.page->searchBar()->field(), "b");
  // A single letter gets past the bar only through Enter; the pause would have left it unsent.
  QTest::keyClick(f.page->searchBar()->field(), Qt::Key_Return);
  QVERIFY(f.waitForView(NewsPage::View::error));
  QCOMPARE(f.page->viewMessage(), QString("Search query must be at least 2 characters"));
  f.page->retryButton()->click();
  QVERIFY(f.waitForView(NewsPage::View::list));
  QCOMPARE(f.cards(), 20);
}

// Marks the second card and follows the mark into the bookmarks tab.
void NewsPageTest::bookmarkMarksTheCardAtOnce() {
  NewsPageFixture f;
  QVERIFY(f.waitForView(NewsPage::View::list));
  NewsItem* card = f.page->list()->cards().at(1);
  QVERIFY(!card->isBookmarked());
  // The click goes to the card itself, at the middle of the bookmark area, so it also checks that
  // the card tells this area from the rest of its surface.
  QTest::mouseClick(card, Qt::LeftButton, {}, card->bookmarkButtonRect().center());
  QVERIFY(QTest::qWaitFor([&] { return card->isBookmarked(); }, 5000));
  QCOMPARE(f.page->list()->cards().at(1), card);  // marked in place, not rebuilt
  // The animation is waited out in real time, with 50 ms to spare. A card marked by a click then
  // rests at scale 1.3, unlike one built already marked, which starts at 1.0.
  QTest::qWait(NewsItem::kBookmarkAnimationMs + 50);
  QVERIFY(qAbs(card->bookmarkScale() - 1.3) < 0.01);

  f.page->tapTab(NewsPage::bookmarks);
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 1 && f.page->view() == NewsPage::View::list; }, 5000));
  // Ids start at 1, so the card at index 1 is article "2".
  QCOMPARE(f.page->list()->cards().first()->news().id, QString("2"));
}

// The opener's platform hook is replaced by one that records addresses, so nothing is launched.
// Six cards are tapped, and the record must hold the http and https addresses alone, in order.
void NewsPageTest::tappingACardOpensOnlyBrowsableAddresses() {
  QStringList opened;
  UrlOpener::setPlatformForTesting([&](const QUrl& url) {
    opened.append(url.toString());
    return true;
  });
  for (const QString& address :
       {QString("https://news.example/1"), QString("http://news.example/2"), QString("file:///etc/passwd"),
        QString("javascript:alert(1)"), QString("smb://h/x"), QString("not a url")}) {
    NewsEntity n = article("Title");
    n.url = address;
    // The tap handler refers to n, which is declared before the card in the same pass of the loop
    // and so outlives it.
    NewsItem card(
        n, false, [&] { UrlOpener::openBrowsable(n.url); }, nullptr, nullptr, nullptr);
    card.resize(360, card.heightForWidth(360));
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(40, card.height() - 20));
  }
  QCOMPARE(opened, QStringList({"https://news.example/1", "http://news.example/2"}));
  UrlOpener::setPlatformForTesting({});

  // Through the page, the card hands its article's address.
  NewsPageFixture f;
  // Installed after the fixture is built and emptied by its destructor; opened is declared before
  // the fixture, so the hook's reference stays valid until then.
  UrlOpener::setPlatformForTesting([&](const QUrl& url) {
    opened.append(url.toString());
    return true;
  });
  QVERIFY(f.waitForView(NewsPage::View::list));
  NewsItem* card = f.page->list()->cards().first();
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(30, card->height() - 16));
  QCOMPARE(opened.last(), QString("https://news.example/1"));
}

// Reads a card's derived values without showing it: at most the first three of five categories,
// upper-case labels, and sentiment colours that ignore case.
void NewsPageTest::cardFigures() {
  NewsItem five(article("T", {"BTC", "ETH", "MARKET", "DEFI", "Daily Coin"}, "Positive"), false, nullptr, nullptr,
                nullptr, nullptr);
  QCOMPARE(five.shownCategories(), QStringList({"BTC", "ETH", "MARKET"}));
  QCOMPARE(NewsItem::sentimentLabel("Positive"), QString("POSITIVE"));
  QCOMPARE(NewsItem::sentimentColor("Positive"), NewsItem::sentimentColor("positive"));
  QVERIFY(NewsItem::sentimentColor("NEGATIVE") != NewsItem::sentimentColor("positive"));
  // An empty sentiment takes the neutral colour.
  QCOMPARE(NewsItem::sentimentColor("neutral"), NewsItem::sentimentColor(""));
  QCOMPARE(NewsItem::sentimentLabel("neutral"), QString("NEUTRAL"));
  // No picture address: no frame; no categories: a shorter card.
  QCOMPARE(five.picture(), NewsItem::Picture::none);
  NewsItem none(article("T"), false, nullptr, nullptr, nullptr, nullptr);
  QVERIFY(none.heightForWidth(360) < five.heightForWidth(360));
  // A card shown already marked starts at its resting size.
  NewsItem marked(article("T"), true, nullptr, nullptr, nullptr, nullptr);
  QCOMPARE(marked.bookmarkScale(), 1.0);
}

void NewsPageTest::ageText_data() {
  QTest::addColumn<qint64>("ageSeconds");
  QTest::addColumn<QString>("text");
  QTest::newRow("59 s") << qint64(59) << "Just now";
  QTest::newRow("60 s") << qint64(60) << "1m ago";
  QTest::newRow("3599 s") << qint64(3599) << "59m ago";
  QTest::newRow("3600 s") << qint64(3600) << "1h ago";
  QTest::newRow("86399 s") << qint64(86399) << "23h ago";
  QTest::newRow("86400 s") << qint64(86400) << "1d ago";
  QTest::newRow("ten minutes ahead") << qint64(-600) << "Just now";
}

void NewsPageTest::ageText() {
  QFETCH(qint64, ageSeconds);
  QFETCH(QString, text);
  // The present is passed in as a fixed moment, so a row gives the same text whenever the test
  // runs.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'714'555'800);
  QCOMPARE(timeAgoText(now.addSecs(-ageSeconds), now), text);
}

// Gives a card one address after another and checks where its picture ends up; each kind of
// failure must reach the same failed state and not stay on loading.
void NewsPageTest::picturesRefusedOrTooLargeShowTheBrokenMark() {
  backend::LoopbackBackend pictures;
  QVERIFY(pictures.start());
  pictures.on("GET", "/ok.png", Reply::text(pngBytes({64, 36}, Qt::red)));
  // One byte over the limit, the smallest body that has to be refused for its size.
  pictures.on("GET", "/huge.png", Reply::text(QByteArray(NewsImageLoader::kMaxPictureBytes + 1, 'x')));
  pictures.on("GET", "/missing.png", Reply::empty(404));
  // The request itself succeeds here; the failure comes from decoding the body.
  pictures.on("GET", "/garbage.png", Reply::text("not a picture"));
  const auto loader = std::make_shared<NewsImageLoader>(std::make_shared<PlainHttpClient>());
  const QList<std::pair<QString, NewsItem::Picture>> cases{
      {pictures.baseUrl() + "/ok.png", NewsItem::Picture::shown},
      {pictures.baseUrl() + "/huge.png", NewsItem::Picture::failed},
      {pictures.baseUrl() + "/missing.png", NewsItem::Picture::failed},
      {pictures.baseUrl() + "/garbage.png", NewsItem::Picture::failed},
      {"file:///etc/hosts", NewsItem::Picture::failed},
      {"javascript:alert(1)", NewsItem::Picture::failed},
  };
  for (const auto& [address, expected] : cases) {
    NewsEntity n = article("Picture");
    n.imageUrl = address;
    NewsItem card(n, false, nullptr, nullptr, loader, nullptr);
    // The wait ends on any state but loading, so a wrong outcome is reported by the next check
    // with its address, not as a timeout.
    QVERIFY2(QTest::qWaitFor([&] { return card.picture() != NewsItem::Picture::loading; }, 5000), qPrintable(address));
    QVERIFY2(card.picture() == expected, qPrintable(address));
  }
  // Only the plain http ones reached the server; none carried a session.
  QCOMPARE(pictures.requests().size(), 4);
}

// A page open while the theme changes looks as one built in the new theme:
// background, icons and the Retry button included.
void NewsPageTest::followsAThemeChangeWhileOpen() {
  // Brings a page to its error view. The list has to load first; then the route turns to 503 and
  // the clock moves 300'000 ms, five minutes, so no cached list can answer in place of the failing
  // request.
  const auto failedPage = [](NewsPageFixture& f) {
    if (!f.waitForView(NewsPage::View::list)) return false;
    f.h.news.on("GET", test::NewsHarness::kListPath, Reply::empty(503));
    f.h.clock.advance(300'000);
    f.page->tapTab(NewsPage::trending);
    return f.waitForView(NewsPage::View::error);
  };
  AppThemeHost::instance().apply(AppThemes::lightTheme());
  NewsPageFixture switched;
  QVERIFY(failedPage(switched));
  AppThemeHost::instance().apply(AppThemes::darkTheme());
  // Lets posted style and repaint events run before the window is grabbed; otherwise the picture
  // could still show parts of the light theme.
  QCoreApplication::processEvents();
  const QImage afterSwitch = switched.stack->grab().toImage();

  // The dark theme is still applied, so this second page is dark from the start and serves as the
  // reference.
  NewsPageFixture built;
  QVERIFY(failedPage(built));
  QCoreApplication::processEvents();
  const QImage fresh = built.stack->grab().toImage();
  // Allows up to 0.2 % of the pixels to differ: of the 630,000 in a 700 by 900 window, fewer than
  // 1,260.
  QVERIFY2(test::differingPixelShare(afterSwitch, fresh) < 0.002,
           qPrintable(QString::number(test::differingPixelShare(afterSwitch, fresh))));
  test::saveScreen(switched.stack.get(), "news_error_after_theme_switch_dark");
}

// Makes four rows: light700, light1400, dark700 and dark1400.
void NewsPageTest::screens_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  for (const QString theme : {"light", "dark"}) {
    for (const int width : {700, 1400}) QTest::newRow(qPrintable(theme + QString::number(width))) << theme << width;
  }
}

// Takes the page through its list, category, empty and error views, saving a picture of each under
// a name with theme and width.
void NewsPageTest::screens() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  // Applied before the fixture exists, so every widget is built in the row's theme.
  AppThemeHost::instance().apply(theme == u"dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix = "_" + theme + "_" + QString::number(width);
  NewsPageFixture f({width, 900});
  QVERIFY(f.waitForView(NewsPage::View::list));
  // The cards appear before their pictures have arrived; without this wait the screenshot could
  // catch the first card still loading.
  QVERIFY(
      QTest::qWaitFor([&] { return f.page->list()->cards().first()->picture() == NewsItem::Picture::shown; }, 5000));
  // The one screenshot checked for a usable image; the later ones are simply saved.
  QVERIFY(!QImage(test::saveScreen(f.stack.get(), "news_latest" + suffix)).isNull());

  f.page->tapTab(NewsPage::categories);
  f.page->categoryChips()->chipButton("ETH")->click();
  // Ends at 6 cards, so the 20 latest ones that the tab shows before the chip takes effect cannot
  // pass for the category.
  QVERIFY(QTest::qWaitFor([&] { return f.cards() == 6 && f.page->view() == NewsPage::View::list; }, 5000));
  test::saveScreen(f.stack.get(), "news_categories" + suffix);

  f.page->tapTab(NewsPage::bookmarks);
  QVERIFY(f.waitForView(NewsPage::View::empty));
  test::saveScreen(f.stack.get(), "news_bookmarks_empty" + suffix);

  f.h.news.on("GET", test::NewsHarness::kListPath, Reply::empty(503));
  // Five minutes on, lists held from before are out of date, and the trending tab has to meet the
  // 503.
  f.h.clock.advance(300'000);
  f.page->tapTab(NewsPage::trending);
  QVERIFY(f.waitForView(NewsPage::View::error));
  test::saveScreen(f.stack.get(), "news_error" + suffix);

  // A card whose picture failed.
  NewsEntity n = article("Regulators publish a framework for stablecoin reserves across the region",
                         {"REG", "MARKET", "Daily Coin"}, "negative");
  // This path lies outside /img/, so the route that serves pictures does not answer it and the
  // card ends up with its broken mark.
  n.imageUrl = f.h.news.baseUrl() + "/missing-picture.png";
  QWidget holder;
  holder.resize(width / 2, 420);
  // The holder is the card's parent and deletes it, so the bare new needs no matching delete.
  auto* card = new NewsItem(n, true, nullptr, nullptr, std::make_shared<NewsImageLoader>(f.pictures), nullptr, &holder);
  // The height follows from the width: at 700 the holder is 350 wide and the card 326, with 12
  // left free on either side.
  card->setGeometry(12, 12, width / 2 - 24, card->heightForWidth(width / 2 - 24));
  holder.show();
  QVERIFY(QTest::qWaitFor([&] { return card->picture() == NewsItem::Picture::failed; }, 5000));
  test::saveScreen(&holder, "news_card_broken_picture" + suffix);
}
