#include "features/forex/presentation/deposit_status_polls_test.h"

#include <QSignalSpy>
#include <QTest>

#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/payment_web_view_model.h"
#include "features/forex/presentation/services/deposit_status_polls.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

const QString kCancelRoute = QStringLiteral("/api/finance/deposit/fiat/coinsbuy/cancel");
constexpr int kPeriod = DepositStatusPolls::kPollMs;

// The deposit polls of the terminal's REST client over the loopback backend, whose
// status answers take `answerMs` of real time while the test clock moves at will.
struct PollsFixture {
  ForexSessionHarness fx;
  std::shared_ptr<DepositStatusPolls> polls = DepositStatusPolls::of(fx.service, fx.clock);
  DepositKey deposit;

  explicit PollsFixture(const QString& gateway = QStringLiteral("epayme"), int answerMs = 0)
      : deposit{gateway, QStringLiteral("R1")} {
    answerStatus(Json{{"status", "PENDING"}}, answerMs);
  }
  ~PollsFixture() { fx.settle(100); }

  QString statusPath() const {
    return deposit.gateway == u"coinsbuy" ? test::kCoinsbuyStatusPath : test::kEpaymeStatusPath;
  }
  void answerStatus(const Json& answer, int answerMs) {
    fx.server.on("GET", statusPath(), backend::Reply::json(answer).after(answerMs));
  }
  // The reads the backend received, once those sent have arrived.
  int reads() {
    fx.settle(150);
    return fx.server.countTo(statusPath());
  }
  bool answered() {
    return test::waitUntil([&] { return fx.client->requestsInFlight() == 0; });
  }
  // Moves the test clock by `periods` poll periods, a quarter at a time.
  void run(int periods) {
    for (int step = 0; step < periods * 4; ++step) {
      fx.clock.advance(kPeriod / 4);
      fx.settle(10);
    }
  }
};

}  // namespace

// A backend slower than the period is asked once at a time: the cycle's next read
// goes one period after the answer, never beside the read still out.
void DepositStatusPollsTest::cycleReadsOneAtATime() {
  PollsFixture f(QStringLiteral("epayme"), 1500);
  const std::unique_ptr<DepositStatusWatch> watch = f.polls->watch(f.deposit, DepositStatusPolls::FirstRead::now);
  QSignalSpy answers(watch.get(), &DepositStatusWatch::answered);
  QVERIFY(f.fx.waitForRequests(f.statusPath(), 1));
  // Three periods pass on the clock while the answer is on its way.
  for (int period = 0; period < 3; ++period) f.fx.clock.advance(kPeriod);
  QCOMPARE(f.reads(), 1);
  QVERIFY(f.polls->isPolling(f.deposit));

  QVERIFY(f.answered());
  QCOMPARE(answers.size(), 1);
  f.fx.clock.advance(kPeriod - 1);
  QCOMPARE(f.reads(), 1);
  f.fx.clock.advance(1);
  QCOMPARE(f.reads(), 2);
  QVERIFY(f.answered());
  QCOMPARE(answers.size(), 2);

  // A failing read is followed by the next one a period later, as an answer is.
  f.fx.server.on("GET", f.statusPath(), backend::Reply::json(Json{{"message", "down"}}, 500).after(1500));
  f.fx.clock.advance(kPeriod);
  QCOMPARE(f.reads(), 3);
  f.fx.clock.advance(kPeriod * 2);
  QCOMPARE(f.reads(), 3);
  QVERIFY(f.answered());
  QCOMPARE(answers.size(), 2);
  f.fx.clock.advance(kPeriod);
  QCOMPARE(f.reads(), 4);
}

// A read asked for while one of the deposit is out joins it and gets its answer,
// whether someone follows the deposit or not.
void DepositStatusPollsTest::readNowJoinsTheReadUnderWay() {
  PollsFixture f(QStringLiteral("epayme"), 800);
  {
    const std::unique_ptr<DepositStatusWatch> watch =
        f.polls->watch(f.deposit, DepositStatusPolls::FirstRead::afterPeriod);
    f.fx.clock.advance(kPeriod);
    QVERIFY(f.fx.waitForRequests(f.statusPath(), 1));
    const Json first = test::await(f.polls->readNow(f.deposit));
    QCOMPARE(first.dump(), Json({{"status", "PENDING"}}).dump());
    QCOMPARE(f.reads(), 1);
  }
  QVERIFY(f.answered());
  QVERIFY(!f.polls->isPolling(f.deposit));

  // Nobody follows it: two reads asked for at once are one.
  f.answerStatus(Json{{"status", "PAID"}}, 800);
  QCoro::Task<Json> one = f.polls->readNow(f.deposit);
  QCoro::Task<Json> two = f.polls->readNow(f.deposit);
  QCOMPARE(test::await(std::move(one)).dump(), Json({{"status", "PAID"}}).dump());
  QCOMPARE(test::await(std::move(two)).dump(), Json({{"status", "PAID"}}).dump());
  QCOMPARE(f.reads(), 2);
  // Settled: its final answer without a read.
  QVERIFY(f.polls->isSettled(f.deposit));
  QCOMPARE(test::await(f.polls->readNow(f.deposit)).dump(), Json({{"status", "PAID"}}).dump());
  QCOMPARE(test::await(f.polls->readNow(f.deposit)).dump(), Json({{"status", "PAID"}}).dump());
  QCOMPARE(f.reads(), 2);
}

void DepositStatusPollsTest::noReadAfterAFinalAnswer_data() {
  QTest::addColumn<QString>("route");  // "poll", "marker" or "cancel"
  QTest::addColumn<QString>("gateway");
  QTest::addColumn<QString>("result");
  QTest::newRow("poll answers paid") << "poll"
                                     << "epayme"
                                     << "success";
  QTest::newRow("marked success confirmed") << "marker"
                                            << "epayme"
                                            << "success";
  QTest::newRow("coinsbuy leave, cancel answers cancelled") << "cancel"
                                                            << "coinsbuy"
                                                            << "cancelled";
}

// Whichever route brings the deposit's final status, its reads end: the deposit
// page's tracker that still follows it sends none, and a read that was out
// when the cancel answered is not heard after the final word.
void DepositStatusPollsTest::noReadAfterAFinalAnswer() {
  QFETCH(QString, route);
  QFETCH(QString, gateway);
  QFETCH(QString, result);
  PollsFixture f(gateway, 300);
  const Json cancelled{{"data", Json{{"status", "CANCELLED"}, {"referenceId", "R1"}}}};
  f.fx.server.on("POST", kCancelRoute, backend::Reply::json(cancelled).after(600));
  // The deposit page's tracker follows the payment from its start; the payment page joins its poll.
  const std::unique_ptr<DepositStatusWatch> tracker = f.polls->watch(f.deposit, DepositStatusPolls::FirstRead::now);
  QList<QString> heard;
  QObject::connect(tracker.get(), &DepositStatusWatch::answered, tracker.get(),
                   [&](const Json& answer) { heard.append(json::text(json::find(answer, "status"))); });
  PaymentWebViewModel page(f.fx.service, f.fx.clock,
                           {.url = QStringLiteral("https://pay.example/checkout/1"),
                            .gateway = gateway,
                            .reference = QStringLiteral("R1"),
                            .title = QStringLiteral("Crypto (CoinsBuy)")});
  QList<PaymentResult> results;
  QObject::connect(&page, &PaymentWebViewModel::finished, &page, [&](const PaymentResult& r) { results.append(r); });
  QVERIFY(f.answered());
  QCOMPARE(f.reads(), 1);

  if (route == u"poll") {
    f.answerStatus(Json{{"status", "PAID"}}, 300);
    f.fx.clock.advance(kPeriod);
  } else if (route == u"marker") {
    f.answerStatus(Json{{"status", "PAID"}}, 300);
    QVERIFY(!page.handleNavigation(QUrl(QStringLiteral("https://pay.example/payment/success"))));
  } else {
    // A read goes out, then the trader leaves: the cancel answers while it is out.
    f.answerStatus(Json{{"status", "PENDING"}}, 1200);
    f.fx.clock.advance(kPeriod);
    QVERIFY(f.fx.waitForRequests(f.statusPath(), 2));
    page.leave();
    QVERIFY(f.fx.waitForRequests(kCancelRoute, 1));
  }
  QVERIFY(test::waitUntil([&] { return !results.isEmpty(); }));
  QCOMPARE(results.first().status, result);
  QVERIFY(f.answered());
  const int finalReads = f.reads();
  QCOMPARE(finalReads, 2);

  f.run(5);
  QCOMPARE(f.reads(), finalReads);
  QVERIFY(f.polls->isSettled(f.deposit));
  QVERIFY(!f.polls->isPolling(f.deposit));
  // The tracker heard the first answer, then the final one (the cancel's has its status in "data").
  const QString finalStatus = route == u"cancel" ? QString() : QStringLiteral("PAID");
  QCOMPARE(heard, QList<QString>({QStringLiteral("PENDING"), finalStatus}));
  // A follower that comes later (a ledger row still pending) reads nothing either.
  const std::unique_ptr<DepositStatusWatch> later = f.polls->watch(f.deposit, DepositStatusPolls::FirstRead::now);
  f.run(2);
  QCOMPARE(f.reads(), finalReads);
  QCOMPARE(results.size(), 1);
}
