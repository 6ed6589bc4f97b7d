/*
 * Checks when a margin level turns into a notification, what it says and how soon it may repeat.
 * Most tests hand balances straight to the alert service and read the notifications that a
 * recording platform appends to a shared list, moving a manual clock by hand. The last test goes
 * the longer way, pushing JSON messages through a session harness to a started service. The
 * service keeps state per account between balances, so the order of the pushes within a test
 * matters.
 */
#include "features/forex/forex_margin_alert_service_test.h"

#include <QTest>
#include <limits>

#include "core/services/notification_service.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/services/forex_margin_alert_service.h"
#include "support/recording_notification_platform.h"
#include "support/test_support.h"

using namespace qv;

namespace {

ForexAccountBalanceUpdate balance(const QString& accountId, std::optional<double> marginLevel) {
  ForexAccountBalanceUpdate update;
  update.accountId = accountId;
  update.balance = 1000;
  update.marginLevel = marginLevel;
  return update;
}

// Members are initialised in the order written, and that order is needed: the notification service
// is built from the shown list, and the alert service takes references to the notification service
// and the clock. The list is held by shared pointer so the tests can still read it after the
// recording platform has been moved into the notification service.
struct AlertHarness {
  std::shared_ptr<QList<test::ShownNotification>> shown = std::make_shared<QList<test::ShownNotification>>();
  NotificationService notifications{std::make_unique<test::RecordingNotificationPlatform>(shown)};
  ManualClock clock{1'700'000'000'000};
  // With a null session the service has no source of balances of its own, so push calls its
  // handler directly.
  ForexMarginAlertService alerts{nullptr, notifications, clock};

  void push(const QString& accountId, std::optional<double> level) { alerts.onBalance(balance(accountId, level)); }
};

constexpr qint64 kMinute = 60'000;

}  // namespace

// The rows pin both edges of the zones: 100 and 20 belong to the zone below them, while 100.01 and
// 20.01 belong to the one above. An empty title means that no notification is expected.
void ForexMarginAlertServiceTest::zones_data() {
  QTest::addColumn<std::optional<double>>("level");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("body");
  QTest::addColumn<bool>("critical");

  // arg replaces %1 only, so the percent sign after it stays in the text: call.arg(50) gives
  // "Margin level 50% ...".
  const QString call = QString::fromUtf8("Margin level %1% — add funds or reduce exposure.");
  const QString stop = QString::fromUtf8("Margin level %1% — positions may be closed automatically.");
  QTest::newRow("100 is a margin call") << std::optional(100.0) << "Margin call" << call.arg(100) << false;
  QTest::newRow("100.01 is fine") << std::optional(100.01) << ""
                                  << "" << false;
  QTest::newRow("50 is a margin call") << std::optional(50.0) << "Margin call" << call.arg(50) << false;
  // The text shows the rounded 20, yet the alert is still a margin call, so the zone has to be
  // chosen from the raw level and not from the rounded one.
  QTest::newRow("20.01 is still a margin call") << std::optional(20.01) << "Margin call" << call.arg(20) << false;
  QTest::newRow("20 is a stop out") << std::optional(20.0) << "Stop out warning" << stop.arg(20) << true;
  QTest::newRow("12.5 rounds to 13") << std::optional(12.5) << "Stop out warning" << stop.arg(13) << true;
  // Zero and below must not count as a stop out, although they are under 20: such a level stands
  // for having no margin level.
  QTest::newRow("0 is no level") << std::optional(0.0) << ""
                                 << "" << false;
  QTest::newRow("negative is no level") << std::optional(-5.0) << ""
                                        << "" << false;
  QTest::newRow("infinite is no level") << std::optional(std::numeric_limits<double>::infinity()) << ""
                                        << "" << false;
  QTest::newRow("NaN is no level") << std::optional(std::numeric_limits<double>::quiet_NaN()) << ""
                                   << "" << false;
  QTest::newRow("missing") << std::optional<double>() << ""
                           << "" << false;
}

void ForexMarginAlertServiceTest::zones() {
  QFETCH(std::optional<double>, level);
  QFETCH(QString, title);
  QFETCH(QString, body);
  QFETCH(bool, critical);

  AlertHarness h;
  h.push("acc-1", level);
  // The count is checked first because first() below needs a list that is not empty; a failed
  // QCOMPARE returns from the test.
  QCOMPARE(h.shown->size(), title.isEmpty() ? 0 : 1);
  if (title.isEmpty()) {
    return;
  }
  const auto& note = h.shown->first();
  QCOMPARE(note.title, title);
  QCOMPARE(note.body, body);
  QCOMPARE(note.id, NotificationService::kFirstNotificationId);
  QCOMPARE(note.details.urgency == NotificationDetails::Urgency::Critical, critical);
}

// All three levels lie in the margin call zone, so only the time decides whether an alert is
// repeated.
void ForexMarginAlertServiceTest::sameZoneRepeatsAfter15Minutes() {
  AlertHarness h;
  h.push("acc-1", 50);
  // 14 * 60,000 + 59,999 = 899,999 ms, one short of the 900,000 ms in 15 minutes, so the next push
  // stays silent.
  h.clock.advance(14 * kMinute + 59'999);
  h.push("acc-1", 60);
  QCOMPARE(h.shown->size(), 1);
  // Exactly 15 minutes after the first alert the repeat is due. The silent push a millisecond
  // earlier must not have restarted the wait, which therefore counts from the last alert shown.
  h.clock.advance(1);
  h.push("acc-1", 70);
  QCOMPARE(h.shown->size(), 2);
  QCOMPARE(h.shown->last().body, QString::fromUtf8("Margin level 70% — add funds or reduce exposure."));
  QCOMPARE(h.shown->last().id, NotificationService::kFirstNotificationId + 1);
}

void ForexMarginAlertServiceTest::zoneChangeAndRecoveryAlertAtOnce() {
  AlertHarness h;
  h.push("acc-1", 50);
  h.push("acc-1", 15);  // into the stop-out zone: at once
  QCOMPARE(h.shown->size(), 2);
  QCOMPARE(h.shown->last().title, QString("Stop out warning"));
  h.push("acc-1", 150);  // above 100 clears the zone...
  QCOMPARE(h.shown->size(), 2);
  // Only one minute has passed since the stop out alert, so without the recovery in between the
  // next 15 would be held back as a repeat.
  h.clock.advance(kMinute);
  h.push("acc-1", 15);  // ...so the next fall alerts within the 15 minutes
  QCOMPARE(h.shown->size(), 3);
}

void ForexMarginAlertServiceTest::accountsAreIndependent() {
  AlertHarness h;
  // Three balances give two alerts: each account gets its own first one, and the second balance of
  // live-1 is a repeat in the same zone.
  h.alerts.onAllBalances({balance("live-1", 50), balance("demo-1", 50), balance("live-1", 55)});
  QCOMPARE(h.shown->size(), 2);
  // An absent balance is accepted and raises nothing.
  h.alerts.onBalance(std::nullopt);
  QCOMPARE(h.shown->size(), 2);
}

void ForexMarginAlertServiceTest::pushedBalanceRaisesOneAlert() {
  test::ForexSessionHarness h;
  h.accounts = Json::array({test::account("a1", "1001", "LIVE")});
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().activeAccount() && h.peer() && h.peer()->isOpen(); }));

  auto shown = std::make_shared<QList<test::ShownNotification>>();
  NotificationService notifications(std::make_unique<test::RecordingNotificationPlatform>(shown));
  // No clock is passed here and the test moves no time; it relies on its pushes following each
  // other well within 15 minutes.
  ForexMarginAlertService alerts(&h.s(), notifications);
  alerts.start();
  alerts.start();  // a second start adds no listeners

  // Returns once the session's live balance shows the pushed level. Without that wait, a check
  // that no alert was added could pass before the message had arrived. Each level must differ from
  // the one before, or the wait would end at once on the old balance.
  const auto pushLevel = [&](double level) {
    h.push(Json{{"type", "account_balance_update"},
                {"accountId", "1001"},
                {"data", Json{{"balance", 1000}, {"equity", 500}, {"margin", 1000}, {"marginLevel", level}}}});
    return test::waitUntil([&] { return h.s().liveBalance() && h.s().liveBalance()->marginLevel == level; });
  };
  QVERIFY(pushLevel(50));
  QCOMPARE(shown->size(), 1);
  QCOMPARE(shown->first().title, QString("Margin call"));
  QCOMPARE(shown->first().body, QString::fromUtf8("Margin level 50% — add funds or reduce exposure."));
  QVERIFY(pushLevel(55));  // the same zone within 15 minutes
  QCOMPARE(shown->size(), 1);
  QVERIFY(pushLevel(150));  // recovered
  QVERIFY(pushLevel(45));   // a new fall alerts at once
  QCOMPARE(shown->size(), 2);
  h.settle();
}
