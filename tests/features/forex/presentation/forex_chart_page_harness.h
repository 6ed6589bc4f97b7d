#pragma once
// The chart tab on the scripted terminal: the forex session harness with the
// routes the chart page adds (the halt status, candles, orders, closes and
// modifies), page models and pages on its services.

#include <QTest>
#include <QVBoxLayout>

#include "core/utils/frame_coalescer.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/forex/chart/data/chart_history_cache.h"
#include "features/forex/chart/domain/chart_history_policy.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/forex_chart_page_model.h"
#include "features/forex/presentation/pages/forex_chart_page.h"

namespace qv::test {

inline const QString kHaltPath = QStringLiteral("/api/forex/trading-halt/status");
inline const QString kOrderPath = QStringLiteral("/api/forex/trade/order");
inline const QString kClosePath = QStringLiteral("/api/forex/trade/positions/close");
inline const QString kModifyPath = QStringLiteral("/api/forex/trade/positions/modify");

// Bars of the asked interval ending at `endMs`, a gentle walk around `base`.
inline Json chartPageCandles(qint64 stepMs, qint64 endMs, double base, int count = 240) {
  Json rows = Json::array();
  const qint64 newest = endMs / stepMs * stepMs;
  double close = base;
  for (int i = count - 1; i >= 0; --i) {
    const double open = close;
    const double wave = std::sin(i * 0.21) * base * 0.0009 + std::cos(i * 0.07) * base * 0.0004;
    close = base + wave;
    const double high = std::max(open, close) + base * 0.00018;
    const double low = std::min(open, close) - base * 0.00018;
    rows.push_back(Json::array({newest - qint64(i) * stepMs, open, high, low, close, 100 + i % 17}));
  }
  return rows;
}

// How a backend writes a six-letter symbol in its positions, orders and price
// pushes when that is not the form of its markets list: "EUR/USD", "eurusd",
// "EUR-USD" for the market "EURUSD".
struct SymbolForm {
  QString separator;
  bool lowerCase = false;

  QString write(const QString& symbol) const {
    const QString written = symbol.left(3) + separator + symbol.mid(3);
    return lowerCase ? written.toLower() : written;
  }
  // Rewrites the "symbol" of every row.
  void rewrite(Json& rows) const {
    for (Json& row : rows) row["symbol"] = json::toStd(write(json::text(json::find(row, "symbol"))));
  }
};

// The backend routes of the chart tab on top of the terminal's: the halt status,
// candles, one-click orders (the backend's lists hold the new position from then
// on), closes (the position leaves the lists) and modifies.
struct ChartBackendScript {
  bool halted = false;
  // The answer to a one-click order; an error status refuses it.
  Json orderAnswer = Json{{"data", Json{{"positionId", "srv-501"}, {"entryPrice", 1.08652}}}};
  int orderStatus = 200;
  int orderDelayMs = 0;
  int closeStatus = 200;
  int closeDelayMs = 0;
  int modifyStatus = 200;
  int modifyDelayMs = 0;

  void install(ForexSessionHarness& fx) {
    ForexSessionHarness* h = &fx;
    fx.server.on("GET", kHaltPath, [this](const backend::RecordedRequest&) {
      return backend::Reply::json(Json{{"data", Json{{"isHalted", halted}}}});
    });
    const auto candles = [h](const backend::RecordedRequest& r) {
      const qint64 step = ChartHistoryPolicy::intervalMs(r.query.queryItemValue("interval"));
      const QString to = r.query.queryItemValue("to");
      const QString symbol = r.query.queryItemValue("symbol") + r.path;
      const double base = symbol.contains(u"JPY") ? 149.2 : 1.0862;
      return backend::Reply::json(
          Json{{"data", chartPageCandles(step, to.isEmpty() ? h->clock.nowMs() : to.toLongLong(), base)}});
    };
    fx.server.on("GET", QStringLiteral("/api/forex/chart"), candles);
    fx.server.onPrefix("GET", QStringLiteral("/api/forex/market/candles"), candles);
    fx.server.on("POST", kOrderPath, [this, h](const backend::RecordedRequest&) {
      if (orderStatus >= 400) {
        return backend::Reply::json(Json{{"message", "Not enough money to open 0.10 lots"}}, orderStatus)
            .after(orderDelayMs);
      }
      Json held = h->positionsByAccount.value(kLiveId, Json::array());
      held.push_back(position("srv-501", "EURUSD", "live-1", 1.08652, 0.1));
      h->positionsByAccount.insert(kLiveId, held);
      return backend::Reply::json(orderAnswer).after(orderDelayMs);
    });
    fx.server.on("POST", kClosePath, [this, h](const backend::RecordedRequest& r) {
      if (closeStatus >= 400) {
        return backend::Reply::json(Json{{"message", "Position is locked"}}, closeStatus).after(closeDelayMs);
      }
      const std::string closed = r.json().value("positionId", "");
      Json held = Json::array();
      for (const Json& p : h->positionsByAccount.value(kLiveId, Json::array())) {
        if (p.value("id", "") != closed) held.push_back(p);
      }
      h->positionsByAccount.insert(kLiveId, held);
      return backend::Reply::json(Json{{"data", Json{{"closed", true}}}}).after(closeDelayMs);
    });
    fx.server.on("POST", kModifyPath, [this](const backend::RecordedRequest&) {
      if (modifyStatus >= 400) {
        return backend::Reply::json(Json{{"message", "Invalid stop loss"}}, modifyStatus).after(modifyDelayMs);
      }
      return backend::Reply::json(Json{{"data", Json{{"ok", true}}}}).after(modifyDelayMs);
    });
  }
};

struct ChartPageFixture : ChartBackendScript {
  // Outlives the harness, which lets the chart's last history loads land on it.
  ChartHistoryCache cache;
  ForexSessionHarness fx;

  explicit ChartPageFixture(bool weekend = false, bool start = true) {
    install(fx);
    if (start) fx.startTerminal(weekend);
  }

  ForexTerminalServices services() {
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }

  // A model whose first ticket refresh and halt status have arrived.
  std::unique_ptr<ForexChartPageModel> model() {
    auto made = std::make_unique<ForexChartPageModel>(services());
    settle();
    return made;
  }
  void settle() {
    waitUntil([&] { return fx.server.countTo(kHaltPath) > 0; });
    fx.settle(150);
  }
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }

  ForexPriceTick tick(const QString& symbol, double bid, double ask) {
    ForexPriceTick t;
    t.symbol = symbol;
    t.bid = bid;
    t.ask = ask;
    t.price = (bid + ask) / 2;
    t.timestamp = fx.clock.nowMs();
    t.source = QStringLiteral("websocket");
    return t;
  }
};

// A window with a page stack and snack bars around a chart page.
struct ChartPageWindow {
  QWidget window;
  ForexChartPage* page;

  ChartPageWindow(ChartPageFixture& f, int width = 700, int height = 820) {
    page = new ForexChartPage(
        {.services = f.services(), .preferences = f.fx.prefs, .onNoAccounts = {}, .historyCache = &f.cache});
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageStack(page));
    window.resize(width, height);
    window.show();
    SnackBarHost::of(&window)->setClock(f.fx.clock);
    QCoreApplication::processEvents();
  }
  ~ChartPageWindow() { SnackBarHost::of(&window)->removeAll(); }
};

}  // namespace qv::test
