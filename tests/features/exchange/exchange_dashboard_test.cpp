/*
 * Checks the dashboard's figures and its state holder. The first test computes figures straight
 * from a list of markets. The others send events to a DashboardBloc and compare the states it
 * passes through, written as texts. Announcements travel from the loopback server over a socket
 * into the notification feed and on to the holder, while markets come over HTTP through the market
 * service. A load reads what the service and the feed already hold; a refresh fetches the market
 * list.
 */
#include <QTest>

#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "core/services/notification_service.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/exchange_market_fixtures.h"
#include "features/exchange/exchange_market_list_test.h"
#include "features/exchange/presentation/bloc/dashboard_bloc.h"
#include "features/exchange/presentation/bloc/dashboard_statistics.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"
#include "features/notification/presentation/global_notification_service.h"
#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_stack.h"
#include "support/recording_notification_platform.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;

namespace {

const QString kDashboardMarketsPath = QString::fromLatin1(MarketService::kPath);
const QString kDashboardFeedPath = QStringLiteral("/api/user");

// The tests tell announcements apart by id alone, so the other fields are the same for each one.
Json dashboardAnnouncement(const std::string& id) {
  return Json{{"id", id}, {"type", "EVENT"}, {"title", "A " + id}, {"message", "m"}, {"status", true}};
}

// Marked hot, so such markets take the leading places in the dashboard's stats in list order. The
// currency doubles as the id.
Json dashboardMarketJson(const char* currency) {
  return Json{{"id", currency}, {"currency", currency}, {"pair", "USDT"}, {"isTrending", false},
              {"isHot", true},  {"status", true},       {"isEco", false}};
}

// An empty list leaves its place blank, so an empty dashboard reads "stats , announcements )" with
// nothing between the words.
QString describeDashboard(const DashboardState& s) {
  if (const auto* loaded = std::get_if<DashboardLoaded>(&s)) {
    QStringList ids;
    for (const AnnouncementEntity& a : loaded->announcements) ids << a.id;
    return QStringLiteral("Loaded(%1 markets%2, stats %3, announcements %4)")
        .arg(loaded->marketInsights.totalMarkets)
        .arg(loaded->isRefreshing ? QStringLiteral(", refreshing") : QString())
        .arg(test::exchangeCurrencies(loaded->marketStats), ids.join(','));
  }
  if (const auto* error = std::get_if<DashboardError>(&s)) return "Error(" + error->message + ")";
  return std::holds_alternative<DashboardLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

// The notification feed for a signed-in profile, its socket and the market list
// service, all on one loopback backend.
struct DashboardRig {
  // Declared first because the socket, the feed and the market service below are built from its
  // store, clock, connection and service.
  test::ProfileStack profile;
  std::shared_ptr<QList<test::ShownNotification>> shown = std::make_shared<QList<test::ShownNotification>>();
  NotificationService desktop{std::make_unique<test::RecordingNotificationPlatform>(shown)};
  std::shared_ptr<NotificationWebSocketDataSourceImpl> socket =
      std::make_shared<NotificationWebSocketDataSourceImpl>(profile.backend.secure, desktop, profile.backend.clock);
  std::shared_ptr<GlobalNotificationService> feed =
      std::make_shared<GlobalNotificationService>(socket, profile.service);
  std::shared_ptr<MaintenanceService> maintenance = std::make_shared<MaintenanceService>();
  // The maintenance service is handed over as a function that reads this rig's member when called,
  // so the rig has to outlive any such call.
  std::shared_ptr<MarketService> markets = std::make_shared<MarketService>(
      std::make_shared<PlainHttpClient>(profile.backend.connection, profile.backend.clock),
      [this] { return maintenance; }, profile.backend.clock);

  // The profile answer is registered before any test can sign in, as signIn() loads the profile
  // from this path.
  DashboardRig() { server().on("GET", test::kProfilePath, Reply::json(fixtures::profileJson())); }
  // Runs before the members go away, so the feed is shut down while its socket and the profile
  // service still exist.
  ~DashboardRig() { feed->dispose(); }
  backend::LoopbackBackend& server() { return profile.backend.server; }

  // Signing in means loading the profile; the feed then connects by itself. Both ends are awaited,
  // the server's peer and the feed's listening flag, so a push made afterwards has someone to
  // reach.
  bool signIn() {
    profile.run(ProfileLoadRequested{});
    return server().waitForPeers(1, 5000, kDashboardFeedPath) && test::waitUntil([&] { return feed->isListening(); });
  }
  // Pushes an announcement list and waits until the feed holds it.
  bool pushAnnouncements(const std::string& id) {
    server().push(
        kDashboardFeedPath,
        Json{{"type", "announcements"}, {"method", "create"}, {"payload", Json::array({dashboardAnnouncement(id)})}});
    // The wait compares the id of the first announcement. Give each push a new id, or the list
    // already held would satisfy the wait at once.
    return test::waitUntil([&] {
      const auto list = feed->announcements();
      return !list.isEmpty() && list.first().id == QString::fromStdString(id);
    });
  }
};

}  // namespace

void ExchangeDashboardTest::init() {
  AppConfig::resetForTesting();
}

void ExchangeDashboardTest::statisticsOfAMarketList() {
  // Only the fourth is hot: it leads, then the two highest volumes of the others.
  const QList<MarketDataEntity> five = {
      test::exchangeMarket("A", "USDT", 1, 10), test::exchangeMarket("B", "USDT", 0, 50),
      test::exchangeMarket("C", "USDT", -2, 30), test::exchangeMarket("D", "USDT", -4, 1, false, true),
      test::exchangeMarket("E", "USDT", 3, -1)};
  // E's volume of -1 makes it the market without a ticker. Its change of 3 would otherwise make it
  // the top gainer.
  const DashboardMarketFigures f = dashboardFigures(five);
  QCOMPARE(test::exchangeCurrencies(f.marketStats), "D,B,C");
  // Change 0 is a gainer; the market without a ticker is neither.
  QCOMPARE(test::exchangeCurrencies(f.topGainers), "A,B");
  // The strongest movement comes first on both sides: gainers run 1, 0 and losers -4, -2.
  QCOMPARE(test::exchangeCurrencies(f.topLosers), "D,C");
  // Volumes 50, 30, 10 and 1 in falling order; E has no volume and is left out.
  QCOMPARE(test::exchangeCurrencies(f.highVolumeMarkets), "B,C,A,D");
  QCOMPARE(f.marketInsights.totalMarkets, 5);
  QCOMPARE(f.marketInsights.gainersCount, 2);
  QCOMPARE(f.marketInsights.losersCount, 2);
  // E adds 0 to the sum but still counts in the divisor: -5 / 5 = -1.
  QCOMPARE(f.marketInsights.averageChange, (1 + 0 - 2 - 4 + 0) / 5.0);
  // 10 + 50 + 30 + 1 = 91; the -1 of E is not added.
  QCOMPARE(f.marketInsights.totalVolume, 91.0);
  QCOMPARE(f.marketInsights.topGainer->market.currency, "A");
  QCOMPARE(f.marketInsights.topLoser->market.currency, "D");
  QCOMPARE(f.marketInsights.mostTraded->market.currency, "B");

  // More than three trending or hot markets: the first three in list order.
  QList<MarketDataEntity> hot;
  for (const char* c : {"H1", "H2", "H3", "H4"}) hot << test::exchangeMarket(c, "USDT", 0, 1, false, true);
  // BIG stands first and has by far the highest volume, yet is not hot. It would show up in the
  // result if volume or position outranked the hot flag.
  hot.prepend(test::exchangeMarket("BIG", "USDT", 0, 1000));
  QCOMPARE(test::exchangeCurrencies(dashboardTopMarketStats(hot)), "H1,H2,H3");
}

void ExchangeDashboardTest::anEmptyCacheLoadsEmptyFigures() {
  DashboardRig rig;
  auto bloc = makeStateHolder<DashboardBloc>(rig.markets, rig.feed);
  test::StateRecorder<DashboardBloc> states(*bloc, describeDashboard);
  // Nothing is loaded yet, so this event leaves no state behind either: the list below starts with
  // the load's own "Loading".
  bloc->add(DashboardPortfolioUpdateRequested{});
  bloc->add(DashboardRefreshRequested{});  // ignored outside DashboardLoaded
  bloc->add(DashboardLoadRequested{});
  QVERIFY(states.waitIdle());
  QCOMPARE(states.take(), QStringList({"Loading", "Loaded(0 markets, stats , announcements )"}));
  const auto& loaded = std::get<DashboardLoaded>(bloc->state());
  QCOMPARE(loaded.marketInsights, DashboardMarketInsights());
  QVERIFY(loaded.topGainers.isEmpty() && loaded.topLosers.isEmpty() && loaded.highVolumeMarkets.isEmpty());
  // The portfolio and the activities are filled in although there are no markets and no
  // announcements, so they do not depend on either.
  QCOMPARE(loaded.portfolio, (DashboardPortfolioData{127543.89, 3247.12, 2.61, 27543.89, 27.6}));
  QCOMPARE(loaded.recentActivities.size(), 4);
  QCOMPARE(loaded.recentActivities.at(2),
           (DashboardActivityData{"Futures", "ETH/USDT", "2.5 ETH", "-$234.56", false, "3h ago"}));
  QCOMPARE(rig.server().countTo(kDashboardMarketsPath), 0);  // a load reads the cache only

  // A failed refresh shows the service's text; refresh is then ignored until a new load.
  rig.server().on("GET", kDashboardMarketsPath, Reply::empty(500));
  // The holder first shows its old figures marked as refreshing, and the error then replaces them.
  bloc->add(DashboardRefreshRequested{});
  QVERIFY(states.waitIdle());
  QCOMPARE(states.take(), QStringList({"Loaded(0 markets, refreshing, stats , announcements )",
                                       "Error(Exception: Server error: 500)"}));
  bloc->add(DashboardRefreshRequested{});
  bloc->add(DashboardMarketStatsUpdateRequested{});
  QVERIFY(states.waitIdle());
  QVERIFY(states.take().isEmpty());
  // The one request is that of the failed refresh; the two events sent in the error state caused
  // none.
  QCOMPARE(rig.server().countTo(kDashboardMarketsPath), 1);
}

void ExchangeDashboardTest::loadsShowsPushedAnnouncementsAndRefreshes() {
  DashboardRig rig;
  auto bloc = makeStateHolder<DashboardBloc>(rig.markets, rig.feed);
  // Attached before signing in, so a state emitted too early would be recorded and fail the check
  // below.
  test::StateRecorder<DashboardBloc> states(*bloc, describeDashboard);
  QVERIFY(rig.signIn());

  // A list pushed before the dashboard shows anything is not shown; the load takes the feed's list.
  QVERIFY(rig.pushAnnouncements("early"));
  // Gives queued signals a chance to arrive before the test concludes that nothing was shown.
  QCoreApplication::processEvents();
  QVERIFY(states.states.isEmpty());
  bloc->add(DashboardLoadRequested{});
  // Taken without waiting: the load reads the cache and the feed's list, so it is complete when
  // add() returns.
  QCOMPARE(states.take(), QStringList({"Loading", "Loaded(0 markets, stats , announcements early)"}));

  QVERIFY(rig.pushAnnouncements("a2"));
  // The feed holding the list does not yet mean that the dashboard has shown it, so the new state
  // is awaited separately.
  QVERIFY(test::waitUntil([&] { return !states.states.isEmpty(); }));
  QCOMPARE(states.take(), QStringList({"Loaded(0 markets, stats , announcements a2)"}));

  // A refresh fetches the market list through the backend.
  rig.server().on("GET", kDashboardMarketsPath,
                  Reply::json(Json::array({dashboardMarketJson("BTC"), dashboardMarketJson("ETH")})));
  bloc->add(DashboardRefreshRequested{});
  QVERIFY(states.waitIdle());
  // Only the first two states are compared, so further states after the refresh do not fail the
  // test.
  QCOMPARE(states.take().mid(0, 2), QStringList({"Loaded(0 markets, refreshing, stats , announcements a2)",
                                                 "Loaded(2 markets, stats BTC,ETH, announcements a2)"}));
  QCOMPARE(rig.server().countTo(kDashboardMarketsPath), 1);
}
