#include "features/forex/forex_price_hub_test.h"

#include <QTest>
#include <memory>

#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"

using namespace qv;

namespace {

// A socket that never connects: ticks are published on its signal directly, as the
// socket does after its sanity rules.
struct HubHarness {
  ManualClock clock;
  std::shared_ptr<ForexWebSocketService> socket =
      std::make_shared<ForexWebSocketService>(std::make_shared<InMemorySecureStore>(), clock);
  ForexPriceHub& hub = ForexPriceHub::of(*socket, clock);

  void tick(const char* symbol, double bid) {
    ForexPriceTick t;
    t.symbol = QString::fromLatin1(symbol);
    t.price = bid;
    t.bid = bid;
    t.ask = bid + 0.0002;
    emit socket->pricesStream(t);
  }
  void frame() { clock.advance(FrameCoalescer::kFrameMs); }
};

// A subscriber that records its batches.
struct Screen {
  QObject owner;
  ForexPriceSubscription* prices;
  QList<QList<ForexPriceChange>> batches;

  Screen(ForexPriceHub& hub, const QStringList& symbols) : prices(hub.subscribe(&owner, symbols)) {
    QObject::connect(prices, &ForexPriceSubscription::batch,
                     [this](const QList<ForexPriceChange>& changes) { batches.append(changes); });
  }
  QStringList lastSymbols() const {
    QStringList out;
    if (batches.isEmpty()) return out;
    for (const ForexPriceChange& c : batches.last()) out.append(c.tick.symbol);
    return out;
  }
  double lastBidOf(const QString& symbol) const {
    for (const ForexPriceChange& c : batches.last()) {
      if (c.tick.symbol == symbol) return c.tick.bidOrPrice();
    }
    return 0;
  }
};

}  // namespace

void ForexPriceHubTest::eachSubscriberGetsOneBatchOfItsSymbols() {
  HubHarness h;
  Screen quotes(h.hub, {"EURUSD", "gbp/usd"});
  Screen pill(h.hub, {"USDJPY", "EURUSD"});

  // A burst for both sets and for a symbol nobody shows, within one frame.
  for (int i = 1; i <= 300; ++i) {
    h.tick("GBPUSD", 1.27 + i * 1e-5);
    h.tick("XAUUSD", 2000 + i);
    h.tick("EURUSD", 1.08 + i * 1e-5);
  }
  QVERIFY(quotes.batches.isEmpty());
  QVERIFY(quotes.prices->isPending());
  QVERIFY(pill.prices->isPending());
  h.frame();
  QCOMPARE(h.hub.framesDelivered(), 1);
  QCOMPARE(quotes.batches.size(), 1);
  QCOMPARE(quotes.lastSymbols(), QStringList({"GBPUSD", "EURUSD"}));  // first tick first
  QCOMPARE(quotes.lastBidOf("EURUSD"), 1.08 + 300 * 1e-5);            // the latest tick only
  QCOMPARE(pill.batches.size(), 1);
  QCOMPARE(pill.lastSymbols(), QStringList({"EURUSD"}));

  // A frame with ticks only of the pill's other symbol: the quotes get nothing.
  h.tick("USDJPY", 150.1);
  QVERIFY(!quotes.prices->isPending());
  h.frame();
  QCOMPARE(quotes.batches.size(), 1);
  QCOMPARE(pill.batches.size(), 2);
  QCOMPARE(pill.lastSymbols(), QStringList({"USDJPY"}));

  // A quiet frame delivers nothing at all.
  h.frame();
  QCOMPARE(h.hub.framesDelivered(), 2);
  QCOMPARE(pill.batches.size(), 2);
}

void ForexPriceHubTest::destroyedSubscriberGetsNothing() {
  HubHarness h;
  auto gone = std::make_unique<Screen>(h.hub, QStringList{"EURUSD"});
  Screen kept(h.hub, {"EURUSD"});
  int goneBatches = 0;
  QObject::connect(gone->prices, &ForexPriceSubscription::batch, [&] { ++goneBatches; });

  h.tick("EURUSD", 1.1);
  gone.reset();  // in the middle of the burst
  h.tick("EURUSD", 1.2);
  h.frame();
  QCOMPARE(goneBatches, 0);
  QCOMPARE(kept.batches.size(), 1);
  QCOMPARE(kept.lastBidOf("EURUSD"), 1.2);

  // A subscriber destroyed by another one's batch handler is skipped, and one
  // whose own handler ends it breaks nothing.
  auto victim = std::make_unique<Screen>(h.hub, QStringList{"EURUSD"});
  Screen killer(h.hub, {"EURUSD"});
  QObject::connect(killer.prices, &ForexPriceSubscription::batch, [&] { victim.reset(); });
  auto* self = new QObject;
  auto* own = h.hub.subscribe(self, {"EURUSD"});
  QObject::connect(own, &ForexPriceSubscription::batch, [self] { delete self; });
  h.tick("EURUSD", 1.3);
  h.frame();
  h.tick("EURUSD", 1.4);
  h.frame();
  QCOMPARE(kept.batches.size(), 3);
  QCOMPARE(killer.batches.size(), 2);
}

void ForexPriceHubTest::changedSetCountsFromTheNextFrame() {
  HubHarness h;
  Screen screen(h.hub, {"EURUSD"});
  h.tick("GBPUSD", 1.27);
  screen.prices->setSymbols({"GBPUSD"});
  h.tick("EURUSD", 1.1);  // no longer followed
  QVERIFY(!screen.prices->isPending());
  h.frame();
  QVERIFY(screen.batches.isEmpty());

  h.tick("GBPUSD", 1.28);
  h.tick("EURUSD", 1.11);
  h.frame();
  QCOMPARE(screen.batches.size(), 1);
  QCOMPARE(screen.lastSymbols(), QStringList({"GBPUSD"}));

  // Leaving every symbol: nothing more.
  screen.prices->setSymbols({});
  h.tick("GBPUSD", 1.29);
  h.frame();
  QCOMPARE(screen.batches.size(), 1);
}

void ForexPriceHubTest::movesFollowEveryTickOfTheFrame() {
  HubHarness h;
  Screen screen(h.hub, {"EURUSD"});
  h.tick("EURUSD", 1.1000);
  h.frame();
  QCOMPARE(screen.batches.last().first().bidMove, QuoteMove::none);  // nothing to compare with

  // Up, then the same bid again within one frame: the last move was up.
  h.tick("EURUSD", 1.1010);
  h.tick("EURUSD", 1.1010);
  h.frame();
  QCOMPARE(screen.batches.last().first().bidMove, QuoteMove::up);
  h.tick("EURUSD", 1.0990);
  h.frame();
  QCOMPARE(screen.batches.last().first().bidMove, QuoteMove::down);
}

void ForexPriceHubTest::requestedBatchWithoutTicks() {
  HubHarness h;
  Screen screen(h.hub, {"EURUSD"});
  screen.prices->requestBatch();
  h.tick("EURUSD", 1.1);
  QVERIFY(screen.prices->isPending());
  h.frame();
  QCOMPARE(screen.batches.size(), 1);  // one batch for the request and the tick

  screen.prices->requestBatch();
  h.frame();
  QCOMPARE(screen.batches.size(), 2);
  QVERIFY(screen.batches.last().isEmpty());

  // A subscriber that caught up by itself drops the batch due.
  h.tick("EURUSD", 1.2);
  screen.prices->cancelBatch();
  QVERIFY(!screen.prices->isPending());
  h.frame();
  QCOMPARE(screen.batches.size(), 2);
}

void ForexPriceHubTest::oneHubPerSocket() {
  HubHarness h;
  QCOMPARE(&ForexPriceHub::of(*h.socket, h.clock), &h.hub);
  // The hub goes with its socket; subscriptions left over stay harmless.
  Screen screen(h.hub, {"EURUSD"});
  h.socket.reset();
  screen.prices->setSymbols({"GBPUSD"});
  screen.prices->requestBatch();
  QVERIFY(screen.prices->isPending());
}
