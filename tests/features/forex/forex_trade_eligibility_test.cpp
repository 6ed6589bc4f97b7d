/*
 * Checks the rules that decide whether an order may be sent, and the text shown for the market's
 * state. The main table starts from a case in which everything is allowed and changes a few inputs
 * per row; rows with several faults at once pin down which reason is reported first. Time comes
 * from a manual clock set to one constant, so the age of a quote is exact to the millisecond. The
 * last test changes the process's time zone and locale and puts both back before it compares.
 */
#include "features/forex/forex_trade_eligibility_test.h"

#include <time.h>

#include <QTest>
#include <limits>

#include "features/forex/presentation/utils/forex_trade_eligibility.h"

using namespace qv;

namespace {

// Both the quotes' timestamps and the manual clock start from this value, so results don't depend
// on when the tests run.
constexpr qint64 kNow = 1'765'000'000'000LL;
using test::kNaN;
using E = ForexTradeEligibility;

// A quote of a chosen age. A negative age puts it in the future: -5000 gives kNow + 5000. Without
// an age the timestamp stays unset, which is a different case from an old quote.
ForexPriceTick tick(std::optional<double> bid, std::optional<double> ask, std::optional<qint64> ageMs) {
  ForexPriceTick t;
  t.symbol = "EURUSD";
  t.price = bid.value_or(0);
  t.bid = bid;
  t.ask = ask;
  if (ageMs) t.timestamp = kNow - *ageMs;
  return t;
}

ForexAccount accountWithStatus(const QString& status) {
  ForexAccount a;
  a.status = status;
  return a;
}

// Sets the open flag alone; the next opening and closing times stay unset unless a test adds them.
ForexMarketStatus marketStatus(bool open) {
  ForexMarketStatus s;
  s.isOpen = open;
  return s;
}

// Every input of the check, allowed unless a row changes it.
struct Case {
  std::optional<ForexAccount> account = ::accountWithStatus("ACTIVE");
  QStringList allowed{"EURUSD", "USDJPY"};
  std::optional<ForexMarketStatus> status = marketStatus(true);
  bool listApplies = true;
  QString symbol = "EURUSD";
  // The leading :: is needed because the member being declared has the same name and hides the
  // helper function. The default quote is one second old.
  std::optional<ForexPriceTick> tick = ::tick(1.1, 1.1002, 1000);
  double freeMargin = 100;
  double lots = 0.1;
  std::optional<double> requiredMargin = 50;
  bool halted = false;
  ForexOrderIntent order;
};

}  // namespace

// Lets Qt Test store a Case in a table column and fetch it again. The macro must stand outside any
// namespace.
Q_DECLARE_METATYPE(Case)

void ForexTradeEligibilityTest::reasons_data() {
  QTest::addColumn<Case>("c");
  QTest::addColumn<QString>("reason");  // empty: allowed
  const Case ok;
  // Copies the allowed case and applies one change to the copy, so a row states nothing but what
  // differs and rows can't affect each other.
  auto with = [&](auto change) {
    Case c = ok;
    change(c);
    return c;
  };
  QTest::newRow("allowed") << ok << "";
  // With no account every other fault stays hidden.
  QTest::newRow("no account hides all") << with([](Case& c) {
    c.account.reset();
    c.symbol = "GBPUSD";
    c.status.reset();
    c.tick.reset();
    c.lots = 0;
  }) << E::kNoActiveAccount;
  QTest::newRow("suspended account") << with([](Case& c) { c.account = accountWithStatus("SUSPENDED"); })
                                     << E::kNoActiveAccount;
  QTest::newRow("blank status is tradable") << with([](Case& c) { c.account = accountWithStatus(" "); }) << "";
  // Two faults in one row: the symbol is reported although the market status is unknown too. The
  // rows named "before" fix the order of the checks in this way, and moving a check breaks them.
  QTest::newRow("symbol missing, before status") << with([](Case& c) {
    c.symbol = "GBPUSD";
    c.status.reset();
  }) << E::kSymbolNotEnabled;
  QTest::newRow("list does not apply yet") << with([](Case& c) {
    c.symbol = "GBPUSD";
    c.listApplies = false;
  }) << "";
  QTest::newRow("no status, before halt") << with([](Case& c) {
    c.status.reset();
    c.halted = true;
  }) << E::kCheckingMarketStatus;
  QTest::newRow("closed, before halt") << with([](Case& c) {
    c.status = marketStatus(false);
    c.halted = true;
  }) << E::kMarketClosed;
  QTest::newRow("halted, before quote") << with([](Case& c) {
    c.halted = true;
    c.tick.reset();
  }) << E::kTradingHalted;
  QTest::newRow("no tick") << with([](Case& c) { c.tick.reset(); }) << E::kNoFreshQuote;
  // The age limit is inclusive: 30,000 ms passes and 31,000 ms does not. Clocks that differ are
  // allowed for in the other direction, up to 5,000 ms ahead, and 5,001 is refused.
  QTest::newRow("tick 31 s old") << with([](Case& c) { c.tick = tick(1.1, 1.1002, 31'000); }) << E::kNoFreshQuote;
  QTest::newRow("tick exactly 30 s old") << with([](Case& c) { c.tick = tick(1.1, 1.1002, 30'000); }) << "";
  QTest::newRow("tick 5 s ahead") << with([](Case& c) { c.tick = tick(1.1, 1.1002, -5'000); }) << "";
  QTest::newRow("tick 5.001 s ahead") << with([](Case& c) { c.tick = tick(1.1, 1.1002, -5'001); }) << E::kNoFreshQuote;
  QTest::newRow("bid above ask") << with([](Case& c) { c.tick = tick(1.1003, 1.1002, 0); }) << E::kNoFreshQuote;
  QTest::newRow("bid equal ask") << with([](Case& c) { c.tick = tick(1.1, 1.1, 0); }) << "";
  QTest::newRow("no bid") << with([](Case& c) { c.tick = tick(std::nullopt, 1.1002, 0); }) << E::kNoFreshQuote;
  QTest::newRow("zero ask") << with([](Case& c) { c.tick = tick(1.1, 0.0, 0); }) << E::kNoFreshQuote;
  QTest::newRow("no timestamp") << with([](Case& c) { c.tick = tick(1.1, 1.1002, std::nullopt); }) << E::kNoFreshQuote;
  // The order also lacks its limit price, so this row shows that lots are checked before the
  // price.
  QTest::newRow("zero lots, before price") << with([](Case& c) {
    c.lots = 0;
    c.order = {std::nullopt, "LIMIT"};
  }) << E::kInvalidLots;
  QTest::newRow("NaN lots") << with([](Case& c) { c.lots = kNaN; }) << E::kInvalidLots;
  QTest::newRow("pending without price") << with([](Case& c) {
    // The type is neither in capitals nor exactly "LIMIT", and still counts as a pending order
    // that needs a price.
    c.order = {std::nullopt, "buy_limit"};
  }) << E::kInvalidOrderPrice;
  QTest::newRow("pending with zero price") << with([](Case& c) { c.order = {0.0, "STOP"}; }) << E::kInvalidOrderPrice;
  QTest::newRow("pending with price") << with([](Case& c) { c.order = {1.09, "LIMIT"}; }) << "";
  QTest::newRow("market ignores price") << with([](Case& c) { c.order = {std::nullopt, "market"}; }) << "";
  // Free margin is 100 in the base case: a requirement of 100.01 is let through and 100.02 is not,
  // so the tolerance is 0.01.
  QTest::newRow("margin within 0.01") << with([](Case& c) { c.requiredMargin = 100.01; }) << "";
  QTest::newRow("margin 0.02 over") << with([](Case& c) { c.requiredMargin = 100.02; }) << E::kInsufficientMargin;
  QTest::newRow("negative margin") << with([](Case& c) { c.requiredMargin = -1; }) << E::kInsufficientMargin;
  QTest::newRow("NaN margin") << with([](Case& c) { c.requiredMargin = kNaN; }) << E::kInsufficientMargin;
  // No rate for the symbol's currency: the server decides.
  QTest::newRow("margin not known") << with([](Case& c) {
    // Free margin is set to 0 as well, so the row would fail if an unknown requirement were taken
    // for any amount above the tolerance.
    c.requiredMargin = std::nullopt;
    c.freeMargin = 0;
  }) << "";
}

void ForexTradeEligibilityTest::reasons() {
  QFETCH(Case, c);
  QFETCH(QString, reason);
  ManualClock clock(kNow);
  const auto got = forexTradeDisabledReason(c.account, c.allowed, c.status, c.listApplies, c.symbol, c.tick,
                                            c.freeMargin, c.lots, c.requiredMargin, c.halted, c.order, clock);
  // No reason and an empty text compare equal here, which is how the table writes "allowed".
  QCOMPARE(got.value_or(QString()), reason);
}

void ForexTradeEligibilityTest::symbolListComparesWithoutCase() {
  ManualClock clock(kNow);
  const Case c;
  // The list and the symbol differ from each other and from the usual capitals, so an exact
  // comparison on either side would refuse the order.
  const auto got = forexTradeDisabledReason(c.account, {"eurusd"}, c.status, true, "EurUsd", c.tick, c.freeMargin,
                                            c.lots, c.requiredMargin, false, {}, clock);
  QCOMPARE(got, std::nullopt);
}

void ForexTradeEligibilityTest::activeAccount() {
  QVERIFY(!isActiveForexAccount(std::nullopt));
  QVERIFY(isActiveForexAccount(accountWithStatus("ACTIVE")));
  QVERIFY(isActiveForexAccount(accountWithStatus("")));
  // A status that isn't known to block trading counts as active.
  QVERIFY(isActiveForexAccount(accountWithStatus("PENDING")));
  // Blanks around the status and its case are ignored.
  QVERIFY(!isActiveForexAccount(accountWithStatus(" closed ")));
  QVERIFY(!isActiveForexAccount(accountWithStatus("DISABLED")));
}

void ForexTradeEligibilityTest::marketStatusText_data() {
  QTest::addColumn<bool>("known");
  QTest::addColumn<bool>("open");
  QTest::addColumn<QString>("timezone");
  QTest::addColumn<QString>("text");
  QTest::newRow("unknown") << false << false << ""
                           << "Checking market status";
  QTest::newRow("open, no close time") << true << true << "UTC" << QString::fromUtf8("Open · UTC");
  QTest::newRow("closed, no open time") << true << false << "America/New_York"
                                        << QString::fromUtf8("Closed · America/New_York");
}

void ForexTradeEligibilityTest::marketStatusText() {
  QFETCH(bool, known);
  QFETCH(bool, open);
  QFETCH(QString, timezone);
  QFETCH(QString, text);
  // Stays empty for the "unknown" row, where the open and timezone columns are not used.
  std::optional<ForexMarketStatus> status;
  if (known) {
    status = marketStatus(open);
    status->timezone = timezone;
  }
  QCOMPARE(formatForexMarketStatus(status), text);
}

void ForexTradeEligibilityTest::marketStatusInLocalTime() {
  // A machine at UTC+1 (no daylight saving) in an English locale.
  const QByteArray oldTz = qgetenv("TZ");
  // In a POSIX zone string the sign is reversed: XXX-1 is one hour ahead of UTC, so 22:00 UTC
  // reads as 23:00 local.
  qputenv("TZ", "XXX-1");
  // Makes the C library read the changed variable; it is called again after the old value is
  // restored.
  tzset();
  const QLocale oldLocale;
  // The expected texts contain the English month name "Dec".
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  ForexMarketStatus open = marketStatus(true);
  open.nextClose = QDateTime(QDate(2026, 12, 11), QTime(22, 0), Qt::UTC);  // a Friday
  const QString openText = formatForexMarketStatus(open);
  ForexMarketStatus closed = marketStatus(false);
  closed.nextOpen = QDateTime(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC);
  closed.timezone = "Europe/London";
  const QString closedText = formatForexMarketStatus(closed);

  // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
  // the changed zone and locale to the tests that follow.
  QLocale::setDefault(oldLocale);
  // A null value means the variable was not set at all, which differs from set but empty, so it is
  // removed again.
  if (oldTz.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", oldTz);
  }
  tzset();

  QCOMPARE(openText, QString::fromUtf8("Open · closes Dec 11, 23:00 local · UTC"));
  QCOMPARE(closedText, QString::fromUtf8("Closed · opens Dec 13, 23:00 local · Europe/London"));
}
