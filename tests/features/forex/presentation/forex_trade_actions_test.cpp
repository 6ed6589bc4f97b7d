#include "features/forex/presentation/forex_trade_actions_test.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/models/forex_trade_book_actions.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/forex/presentation/pages/forex_trade_book_sheets.h"
#include "features/forex/presentation/trade_book_fixture.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/forex_modify_position_sheet.h"
#include "features/forex/presentation/widgets/mt5_level_stepper_field.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "support/optional_metatypes.h"
#include "support/screen_checks.h"

using namespace qv;
using test::TradeBookFixture;
using test::TradeBookWindow;

namespace {

const QString kClosePath = QStringLiteral("/api/forex/trade/positions/close");
const QString kModifyPath = QStringLiteral("/api/forex/trade/positions/modify");
const QString kBulkClosePath = QStringLiteral("/api/forex/trade/positions/bulk-close");
const QString kEurusdId = QStringLiteral("7f3a91");
const QString kXauusdId = QStringLiteral("7f3a92");
const QString kOrderId = QStringLiteral("9c02");

// How the scripted backend answers the trade actions: it accepts by default and
// then forgets the closed positions and cancelled orders, as a real one would.
struct TradeActionsBackend {
  std::optional<QString> refusal;  // answered with 400 and this message
  int delayMs = 0;
  QStringList bulkFailures;  // ids the bulk close cannot close
  QString bulkMessage;       // none: the client writes its own
};

// The trade book of the scripted terminal in a window, its snack bars on the test clock.
struct TradeActionsBook {
  TradeBookFixture t;
  TradeActionsBackend answers;
  ForexTradeBookPage* page = nullptr;
  std::unique_ptr<TradeBookWindow> w;

  // `positions` and `orders` replace the scripted ones of the LIVE account when given.
  explicit TradeActionsBook(std::optional<Json> positions = std::nullopt, std::optional<Json> orders = std::nullopt,
                            QSize window = {700, 900})
      : t(false) {
    t.fx.scriptTerminal();
    if (positions) t.fx.positionsByAccount.insert(test::kLiveId, *positions);
    if (orders) t.fx.ordersByAccount.insert(test::kLiveId, *orders);
    const qsizetype expected = t.fx.positionsByAccount.value(test::kLiveId).size();
    const qsizetype expectedOrders = t.fx.ordersByAccount.value(test::kLiveId).size();
    route();
    t.fx.startWithAccount();
    test::waitUntil([&] {
      return t.fx.s().openPositions().size() == expected && t.fx.s().markets().size() == 5 &&
             t.fx.s().pendingOrders().size() == expectedOrders;
    });
    page = new ForexTradeBookPage({.services = t.services()});
    w = std::make_unique<TradeBookWindow>(page, window.width(), window.height());
    SnackBarHost::of(&w->window)->setClock(t.fx.clock);
    t.settled(*page->model());
  }
  ~TradeActionsBook() { SnackBarHost::of(&w->window)->removeAll(); }

  backend::Reply answer(const Json& accepted) const {
    backend::Reply reply = answers.refusal ? backend::Reply::json(Json{{"message", json::toStd(*answers.refusal)}}, 400)
                                           : backend::Reply::json(accepted);
    return reply.after(answers.delayMs);
  }

  void forgetPosition(const QString& id) {
    Json kept = Json::array();
    for (const Json& p : t.fx.positionsByAccount.value(test::kLiveId)) {
      if (json::text(json::find(p, "id")) != id) kept.push_back(p);
    }
    t.fx.positionsByAccount.insert(test::kLiveId, kept);
  }

  void forgetOrder(const QString& id) {
    Json kept = Json::array();
    for (const Json& o : t.fx.ordersByAccount.value(test::kLiveId)) {
      if (json::text(json::find(o, "id")) != id) kept.push_back(o);
    }
    t.fx.ordersByAccount.insert(test::kLiveId, kept);
  }

  // Requests that change something (every one but the reloads).
  QList<backend::RecordedRequest> tradeRequests() const {
    QList<backend::RecordedRequest> out;
    for (const backend::RecordedRequest& r : t.fx.server.requests()) {
      if (r.method != "GET") out.append(r);
    }
    return out;
  }
  // Lets the rows built again take their places on screen.
  void laidOut() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // The widget the pointer is over at `at` (window coordinates).
  QWidget* under(QPoint at) const { return w->window.childAt(at); }
  QPoint inWindow(QWidget* widget) const { return widget->mapTo(&w->window, widget->rect().center()); }

  void route() {
    auto& server = t.fx.server;
    server.on("POST", kClosePath, [this](const backend::RecordedRequest& r) {
      const QString id = json::text(json::find(r.json(), "positionId"));
      if (!answers.refusal) forgetPosition(id);
      return answer(Json{{"data", Json{{"id", json::toStd(id)}, {"status", "CLOSED"}}}});
    });
    server.on("POST", kModifyPath, [this](const backend::RecordedRequest&) {
      return answer(Json{{"data", Json{{"ok", true}}}});
    });
    server.onPrefix("DELETE", test::kOrdersPath + u'/', [this](const backend::RecordedRequest& r) {
      if (!answers.refusal) forgetOrder(r.path.section(u'/', -1));
      return answer(Json{{"success", true}});
    });
    server.on("POST", kBulkClosePath, [this](const backend::RecordedRequest& r) {
      Json closed = Json::array();
      Json failed = Json::array();
      const Json asked = r.json();
      for (const Json& id : asked["positionIds"]) {
        const QString text = json::text(&id);
        if (answers.bulkFailures.contains(text)) {
          failed.push_back(id);
        } else {
          closed.push_back(id);
          forgetPosition(text);
        }
      }
      Json data{{"results", Json{{"successful", closed}, {"failed", failed}}}};
      if (!answers.bulkMessage.isEmpty()) data["message"] = json::toStd(answers.bulkMessage);
      return answer(Json{{"data", data}});
    });
  }

  ForexTradeBookModel& model() { return *page->model(); }
  SnackBarHost* snacks() { return SnackBarHost::of(&w->window); }
  std::optional<QString> snack() { return snacks()->currentMessage(); }
  bool waitForSnack(const QString& text) {
    if (test::waitUntil([&] { return snack() == text; })) return true;
    qInfo("snack shown: %s", qPrintable(snack().value_or(QStringLiteral("none"))));
    return false;
  }
  // The snack on screen is gone after `ms` of the clock, and not a moment before.
  bool snackLasts(int ms) {
    const std::optional<QString> shown = snack();
    t.fx.clock.advance(ms - 1);
    if (snack() != shown) return false;
    t.fx.clock.advance(1);
    return test::waitUntil([&] { return snack() != shown; });
  }

  Mt5PositionTile* tile(const QString& id) const {
    for (Mt5PositionTile* tile : page->positionTiles()) {
      if (tile->input().position.id == id) return tile;
    }
    return nullptr;
  }
  const ForexPosition* held(const QString& id) {
    for (const ForexPosition& p : t.fx.s().openPositions()) {
      if (p.id == id) return &p;
    }
    return nullptr;
  }
  template <class T>
  T* openSheet() {
    // A sheet closed before is only deleted once the event loop gets to it.
    T* sheet = nullptr;
    test::waitUntil([&] {
      for (T* candidate : w->window.findChildren<T*>()) {
        if (candidate->isVisible()) sheet = candidate;
      }
      return sheet != nullptr;
    });
    return sheet;
  }
  // No sheet shows (a closed one is deleted once the event loop gets to it).
  bool sheetsClosed() {
    return test::waitUntil([&] {
      const QList<BottomSheet*> sheets = w->window.findChildren<BottomSheet*>();
      return std::none_of(sheets.begin(), sheets.end(), [](BottomSheet* s) { return s->isVisible(); });
    });
  }
  ForexPositionActionsSheet* rightClick(const QString& id) {
    QTest::mouseClick(tile(id), Qt::RightButton);
    return openSheet<ForexPositionActionsSheet>();
  }
  void choose(ForexPositionActionsSheet* sheet, ForexPositionAction action) {
    QTest::mouseClick(sheet->entryFor(action), Qt::LeftButton, {}, sheet->entryFor(action)->rect().center());
  }
  int requestsTo(const QString& path) { return t.fx.server.countTo(path); }
  Json lastBody(const QString& path) { return t.fx.server.requestsTo(path).last().json(); }
};

Json scriptedPosition(const char* id, double profit, const char* accountId = "live-1") {
  Json p = test::position(id, "EURUSD", accountId, 1.0845, 0.1);
  p["profit"] = profit;  // no current price: the live profit is the server's
  return p;
}

// Counts the busy marks a model ever set on `id`.
std::shared_ptr<int> busyMarks(ForexTradeBookModel& model, const QString& id) {
  auto marks = std::make_shared<int>(0);
  QObject::connect(&model, &ForexTradeBookModel::changed, &model, [&model, id, marks] {
    if (model.isBusy(id)) ++*marks;
  });
  return marks;
}

}  // namespace

void ForexTradeActionsTest::initTestCase() {
  QVERIFY(AppFonts::ensureLoaded());
}

// ---- Texts ------------------------------------------------------------------------

void ForexTradeActionsTest::cleanError_data() {
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("shown");
  QTest::newRow("class name and reason") << "Order rejected: Market closed"
                                         << "Market closed";
  QTest::newRow("no colon: whole") << "Market closed"
                                   << "Market closed";
  QTest::newRow("two colons: after the first") << "a: b: c"
                                               << "b: c";
  QTest::newRow("padded reason trimmed") << "ServerException:   busy  "
                                         << "busy";
  QTest::newRow("colon at the end") << "Rejected:"
                                    << "";
}

void ForexTradeActionsTest::cleanError() {
  QFETCH(QString, error);
  QTEST(tradeBookCleanError(error), "shown");
}

void ForexTradeActionsTest::actionsLook_data() {
  QTest::addColumn<std::optional<double>>("profit");
  QTest::addColumn<QString>("closeLabel");
  QTest::addColumn<QString>("pnl");
  QTest::addColumn<quint32>("color");
  QTest::newRow("a cent of loss") << std::optional(-0.01) << "Close with Loss -0.01"
                                  << "-0.01" << quint32(0xFFD93025);
  QTest::newRow("exactly 0 is a profit") << std::optional(0.0) << "Close with Profit 0.00"
                                         << "0.00" << quint32(0xFF1A73E8);
  QTest::newRow("no profit counts 0") << std::optional<double>() << "Close with Profit 0.00"
                                      << "0.00" << quint32(0xFF1A73E8);
  QTest::newRow("profit") << std::optional(16.2) << "Close with Profit 16.20"
                          << "16.20" << quint32(0xFF1A73E8);
}

void ForexTradeActionsTest::actionsLook() {
  QFETCH(std::optional<double>, profit);
  ForexPosition p = ForexPosition::fromJson(test::position("7f3a91", "EURUSD", "live-1", 1.0845, 0.1));
  p.currentPrice = 1.08612;
  p.profit = profit;
  const ForexPositionActionsLook look = ForexPositionActionsLook::of(p, 5);
  QTEST(look.closeLabel, "closeLabel");
  QTEST(look.pnl, "pnl");
  QTEST(look.pnlColor, "color");
  QCOMPARE(look.title, QStringLiteral("EURUSD, buy 0.10"));
  QCOMPARE(look.detail, formatMt5Ticket(p.id) + QStringLiteral("  \u00B7  1.08450 \u2192 1.08612"));
}

void ForexTradeActionsTest::bulkChoices_data() {
  QTest::addColumn<QList<double>>("profits");
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QList<int>>("counts");
  QTest::newRow("+5, 0, -2") << QList<double>{5, 0, -2}
                             << QStringList{"Close All Positions (3)", "Close Profitable Positions (1)",
                                            "Close Losing Positions (1)"}
                             << QList<int>{3, 1, 1};
  QTest::newRow("all at 0: only all") << QList<double>{0, 0} << QStringList{"Close All Positions (2)"} << QList<int>{2};
  QTest::newRow("not a number is in neither")
      << QList<double>{std::nan(""), 1} << QStringList{"Close All Positions (2)", "Close Profitable Positions (1)"}
      << QList<int>{2, 1};
  QTest::newRow("only losers") << QList<double>{-1, -0.01}
                               << QStringList{"Close All Positions (2)", "Close Losing Positions (2)"}
                               << QList<int>{2, 2};
}

void ForexTradeActionsTest::bulkChoices() {
  QFETCH(QList<double>, profits);
  QList<ForexPosition> live;
  for (const double profit : profits) {
    ForexPosition p;
    p.id = QString::number(live.size());
    p.profit = profit;
    live.append(p);
  }
  QStringList labels;
  QList<int> counts;
  for (const ForexBulkCloseChoice& c : forexBulkCloseChoices(live)) {
    labels.append(c.label);
    counts.append(int(c.positions.size()));
  }
  QTEST(labels, "labels");
  QTEST(counts, "counts");
}

// ---- Close ------------------------------------------------------------------------

void ForexTradeActionsTest::rightClickClosesFromTheSheet() {
  TradeActionsBook b;
  ForexPositionActionsSheet* sheet = b.rightClick(kEurusdId);
  QVERIFY(sheet);
  QCOMPARE(sheet->look().title, QStringLiteral("EURUSD, buy 0.10"));
  QCOMPARE(sheet->pnlText(), QStringLiteral("16.20"));
  QCOMPARE(sheet->pnlColor(), QColor(0x1A73E8));
  QStringList entries;
  for (Mt5PressableRow* row : sheet->entries()) entries.append(row->accessibleName());
  QCOMPARE(entries, (QStringList{"Close with Profit 16.20", "Modify position (S/L \u00B7 T/P)", "New Order", "Chart"}));
  b.answers.delayMs = 250;
  b.choose(sheet, ForexPositionAction::close);
  // The sheet goes first; the row shows "Closing…" until the backend answers.
  QVERIFY(b.sheetsClosed());
  QVERIFY(test::waitUntil([&] { return b.requestsTo(kClosePath) == 1; }));
  QVERIFY(b.tile(kEurusdId)->input().isClosing);
  QCOMPARE(b.tile(kEurusdId)->look().profit.text, Mt5PositionTile::kClosingLabel);
  const Json body = b.lastBody(kClosePath);
  QCOMPARE(json::text(json::find(body, "accountId")), test::kLiveId);
  QCOMPARE(json::text(json::find(body, "positionId")), kEurusdId);
  QVERIFY(!json::text(json::find(body, "idempotencyKey")).isEmpty());
  QVERIFY(b.waitForSnack(QStringLiteral("Closed EURUSD buy 0.10")));
  QVERIFY(!b.held(kEurusdId));
  QVERIFY(!b.model().isBusy(kEurusdId));
  // The row keeps its place, marked closing, until the reload that follows.
  QVERIFY(test::waitUntil([&] { return !b.tile(kEurusdId); }));
  QVERIFY(b.snackLasts(ForexTradeBookModel::kBriefNoticeMs));
}

void ForexTradeActionsTest::refusedCloseKeepsTheRow() {
  TradeActionsBook b;
  b.answers.refusal = QStringLiteral("Order rejected: Market closed");
  const int refreshes = b.t.fx.countFor(test::kPositionsPath, test::kLiveId);
  // The row's own close button (in its expanded detail) runs the same close.
  b.model().toggleExpanded(kXauusdId);
  QVERIFY(b.tile(kXauusdId)->closeButton());
  QTest::mouseClick(b.tile(kXauusdId)->closeButton(), Qt::LeftButton);
  QVERIFY(b.waitForSnack(QStringLiteral("Close rejected: Market closed")));
  QVERIFY(b.tile(kXauusdId));
  QVERIFY(b.held(kXauusdId));
  QVERIFY(test::waitUntil([&] { return !b.model().isBusy(kXauusdId); }));
  // A silent reload follows the refusal, without the progress bar.
  QVERIFY(test::waitUntil([&] { return b.t.fx.countFor(test::kPositionsPath, test::kLiveId) > refreshes; }));
  QVERIFY(!b.page->isProgressShown());
  QVERIFY(b.snackLasts(SnackBarSpec::kDefaultDurationMs));
}

void ForexTradeActionsTest::closeGuards() {
  TradeActionsBook b;
  b.answers.delayMs = 300;
  const ForexPosition eur = *b.model().shownPosition(kEurusdId);
  auto first = b.model().close(eur);
  QVERIFY(b.model().isBusy(kEurusdId));
  // A second close or a modify of the busy id is ignored without a message.
  test::await(b.model().close(eur));
  QVERIFY(!b.model().canModify(kEurusdId));
  test::await(b.model().modify(eur, ForexModifyLevels{.sl = 1.08}));
  QCOMPARE(b.snack(), std::nullopt);
  test::await(std::move(first));
  QCOMPARE(b.requestsTo(kClosePath), 1);
  QCOMPARE(b.requestsTo(kModifyPath), 0);
  QCOMPARE(b.snack(), std::optional(QStringLiteral("Closed EURUSD buy 0.10")));
  // The other position closes on its own meanwhile.
  QVERIFY(b.model().canModify(kXauusdId));
}

void ForexTradeActionsTest::sheetEntriesChooseTheSymbol() {
  TradeActionsBook b;
  QSignalSpy tabs(b.page, &ForexTradeBookPage::tabRequested);
  // "Chart": the symbol is chosen, then the shell is asked for the chart tab.
  b.choose(b.rightClick(kXauusdId), ForexPositionAction::chart);
  QVERIFY(test::waitUntil([&] { return tabs.size() == 1; }));
  QCOMPARE(tabs.first().first().toString(), QStringLiteral("chart"));
  QCOMPARE(b.t.fx.s().activeSymbol(), QStringLiteral("XAUUSD"));
  QVERIFY(b.sheetsClosed());
  // "New Order": the ticket opens on the symbol.
  b.choose(b.rightClick(kEurusdId), ForexPositionAction::newOrder);
  Mt5OrderTicketSheet* ticket = b.openSheet<Mt5OrderTicketSheet>();
  QVERIFY(ticket);
  QCOMPARE(b.t.fx.s().activeSymbol(), QStringLiteral("EURUSD"));
  QCOMPARE(ticket->model()->symbol(), QStringLiteral("EURUSD"));
  BottomSheet::containing(ticket)->dismiss();
  QVERIFY(b.sheetsClosed());
  // A losing position offers "Close with Loss" in red.
  ForexPositionActionsSheet* losing = b.rightClick(kXauusdId);
  QCOMPARE(losing->look().closeLabel, QStringLiteral("Close with Loss -37.25"));
  QCOMPARE(losing->pnlColor(), QColor(0xD93025));
  BottomSheet::containing(losing)->dismiss();
  QVERIFY(b.sheetsClosed());
  QCOMPARE(b.requestsTo(kClosePath), 0);
}

// ---- Modify -----------------------------------------------------------------------

void ForexTradeActionsTest::modifyDismissedChangesNothing() {
  TradeActionsBook b;
  const auto marks = busyMarks(b.model(), kXauusdId);
  b.choose(b.rightClick(kXauusdId), ForexPositionAction::modify);
  ForexModifyPositionSheet* sheet = b.openSheet<ForexModifyPositionSheet>();
  QVERIFY(sheet);
  QCOMPARE(sheet->form().digits(), 2);  // the market's precision
  BottomSheet::containing(sheet)->dismiss();
  QVERIFY(b.sheetsClosed());
  b.t.fx.settle();
  QCOMPARE(*marks, 0);
  QCOMPARE(b.requestsTo(kModifyPath), 0);
  QCOMPARE(b.held(kXauusdId)->stopLossPrice, std::optional(2045.0));
  QCOMPARE(b.snack(), std::nullopt);
}

void ForexTradeActionsTest::modifyRemovingBothLevels() {
  Json positions = test::terminalPositions();
  positions[1]["takeProfitPrice"] = 2000.0;
  TradeActionsBook b(positions);
  b.answers.delayMs = 250;
  b.model().toggleExpanded(kXauusdId);
  QTest::mouseClick(b.tile(kXauusdId)->modifyButton(), Qt::LeftButton);
  ForexModifyPositionSheet* sheet = b.openSheet<ForexModifyPositionSheet>();
  QVERIFY(sheet);
  for (Mt5LevelStepperField* field : {sheet->stopLossField(), sheet->takeProfitField()}) {
    QTest::mouseClick(field->clearLink(), Qt::LeftButton, {}, field->clearLink()->rect().center());
  }
  QTest::mouseClick(sheet->modifyButton(), Qt::LeftButton);
  // Both levels go at once, before the backend answers, and the row is marked.
  QVERIFY(test::waitUntil([&] { return b.model().isBusy(kXauusdId); }));
  QCOMPARE(b.held(kXauusdId)->stopLossPrice, std::nullopt);
  QCOMPARE(b.held(kXauusdId)->takeProfitPrice, std::nullopt);
  QVERIFY(b.tile(kXauusdId)->input().isClosing);
  QVERIFY(b.waitForSnack(QStringLiteral("S/L \u00B7 T/P updated")));
  const Json body = b.lastBody(kModifyPath);
  QVERIFY(body.contains("stopLossPrice") && body["stopLossPrice"].is_null());
  QVERIFY(body.contains("takeProfitPrice") && body["takeProfitPrice"].is_null());
  QCOMPARE(json::text(json::find(body, "positionId")), kXauusdId);
  QCOMPARE(json::text(json::find(body, "accountId")), test::kLiveId);
  QVERIFY(!b.model().isBusy(kXauusdId));
  QVERIFY(b.snackLasts(ForexTradeBookModel::kBriefNoticeMs));
}

namespace {

// The sheet's header as read: its texts in order.
QString modifySheetHeader(const ForexModifyPositionSheet& sheet) {
  QStringList texts;
  for (const QLabel* label : sheet.findChildren<QLabel*>()) {
    if (label->isVisibleTo(&sheet) && !label->text().isEmpty()) texts << label->text();
  }
  return texts.join(u'|');
}

void clickField(QWidget* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

}  // namespace

// The sheet shows the price and profit the row behind it shows, tick after tick;
// its steps and its check on "MODIFY" start from that price.
void ForexTradeActionsTest::modifySheetFollowsTheLivePrice() {
  TradeActionsBook b;
  b.model().toggleExpanded(kEurusdId);
  QTest::mouseClick(b.tile(kEurusdId)->modifyButton(), Qt::LeftButton);
  ForexModifyPositionSheet* sheet = b.openSheet<ForexModifyPositionSheet>();
  QVERIFY(sheet);
  QVERIFY(modifySheetHeader(*sheet).contains(QStringLiteral("1.08450 \u2192 1.08612")));
  QVERIFY(b.t.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  b.t.frame();
  QCOMPARE(b.tile(kEurusdId)->look().profit.text, QStringLiteral("55.00"));
  QCOMPARE(sheet->findChild<ThemedLabel*>("profit")->text(), QStringLiteral("55.00"));
  QVERIFY2(modifySheetHeader(*sheet).contains(QStringLiteral("1.08450 \u2192 1.09000")),
           qPrintable(modifySheetHeader(*sheet)));

  // One pip under the bid the sheet shows.
  Mt5LevelStepperField* sl = sheet->stopLossField();
  clickField(sl->minusButton());
  QCOMPARE(sl->text(), QStringLiteral("1.08990"));
  // The bid falls past that stop: "MODIFY" says so under the field and sends nothing.
  QVERIFY(b.t.fx.pushPrice("EURUSD", 1.0880, 1.0882));
  b.t.frame();
  QCOMPARE(sheet->findChild<ThemedLabel*>("profit")->text(), QStringLiteral("35.00"));
  QTest::mouseClick(sheet->modifyButton(), Qt::LeftButton);
  QCOMPARE(sl->error(), std::optional<QString>(QStringLiteral("Must be below the current price 1.08800")));
  QVERIFY(!BottomSheet::containing(sheet)->completion()->isDone());
  QCOMPARE(b.requestsTo(kModifyPath), 0);

  // Three pips down from the price shown now: sent, and taken.
  clickField(sl->clearLink());
  for (int i = 0; i < 3; ++i) clickField(sl->minusButton());
  QCOMPARE(sl->text(), QStringLiteral("1.08770"));
  QTest::mouseClick(sheet->modifyButton(), Qt::LeftButton);
  QVERIFY(b.waitForSnack(QStringLiteral("S/L \u00B7 T/P updated")));
  QCOMPARE(b.lastBody(kModifyPath)["stopLossPrice"].get<double>(), 1.0877);
}

void ForexTradeActionsTest::modifySheetScreens_data() {
  test::addDesktopScreenRows();
}

// The sheet over the trade book at the desktop sizes, its figures those of the
// last tick, with a stop on the wrong side of the price refused in words.
void ForexTradeActionsTest::modifySheetScreens() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  TradeActionsBook b(std::nullopt, std::nullopt, window);
  b.model().toggleExpanded(kXauusdId);
  QTest::mouseClick(b.tile(kXauusdId)->modifyButton(), Qt::LeftButton);
  ForexModifyPositionSheet* sheet = b.openSheet<ForexModifyPositionSheet>();
  QVERIFY(sheet);
  QVERIFY(b.t.fx.pushPrice("XAUUSD", 2024.10, 2024.60));
  b.t.frame();
  // A sell is valued at the ask: (2031.45 - 2024.60) x 0.05 x 100.
  QCOMPARE(sheet->findChild<ThemedLabel*>("profit")->text(), QStringLiteral("34.25"));
  Mt5LevelStepperField* tp = sheet->takeProfitField();
  tp->lineEdit()->setFocus();
  QTest::keyClicks(tp->lineEdit(), QStringLiteral("2030"));
  QTest::mouseClick(sheet->modifyButton(), Qt::LeftButton);
  QCOMPARE(tp->error(), std::optional<QString>(QStringLiteral("Must be below the current price 2 024.60")));
  QCoreApplication::processEvents();
  const QStringList clipped = test::clippedLineFields(sheet);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  QVERIFY(!QImage(test::saveScreen(&b.w->window, test::desktopScreenName("forex_modify_sheet_live", window, dark)))
               .isNull());
  BottomSheet::containing(sheet)->dismiss();
  QVERIFY(b.sheetsClosed());
}

void ForexTradeActionsTest::modifySheetOfAClosedPosition_data() {
  QTest::addColumn<bool>("pushed");  // the close comes in a push, else in a read of the book
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  QTest::newRow("pushed, light, narrow") << true << false << 700;
  QTest::newRow("pushed, dark, wide") << true << true << 1400;
  QTest::newRow("read, dark, narrow") << false << true << 700;
  QTest::newRow("read, light, wide") << false << false << 1400;
}

// The backend closes the position (at its stop) while its modify sheet is open:
// once the session's book no longer holds it, the sheet says it was closed, its
// price and profit stop, and it offers only to close the sheet. Nothing is sent.
void ForexTradeActionsTest::modifySheetOfAClosedPosition() {
  QFETCH(bool, pushed);
  QFETCH(bool, dark);
  QFETCH(int, width);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  TradeActionsBook b(std::nullopt, std::nullopt, QSize(width, 900));
  b.model().toggleExpanded(kEurusdId);
  QTest::mouseClick(b.tile(kEurusdId)->modifyButton(), Qt::LeftButton);
  ForexModifyPositionSheet* sheet = b.openSheet<ForexModifyPositionSheet>();
  QVERIFY(sheet);
  QVERIFY(!sheet->showsClosed());
  QVERIFY(sheet->modifyButton()->isVisible());

  b.forgetPosition(kEurusdId);
  if (pushed) {
    Json closed = test::terminalPositions()[0];
    closed["status"] = "CLOSED";
    closed["closedAt"] = "2026-12-15T11:59:58Z";
    QVERIFY(b.t.fx.pushPositions(Json::array({closed})));
  } else {
    test::await(b.t.fx.s().refreshTickets());
  }
  QVERIFY(test::waitUntil([&] { return !b.t.fx.s().holdsPosition(kEurusdId); }));
  b.t.frame();
  QVERIFY(test::waitUntil([&] { return sheet->showsClosed(); }));
  QVERIFY(sheet->findChild<ThemedLabel*>("closedText")->isVisible());
  QCOMPARE(sheet->findChild<ThemedLabel*>("closedText")->text(), ForexModifyPositionSheet::kClosedText);
  QVERIFY(!sheet->modifyButton()->isVisible());
  QVERIFY(!sheet->stopLossField()->isVisible());
  QVERIFY(!sheet->takeProfitField()->isVisible());
  QVERIFY(!sheet->profitLabel()->isVisible());
  QVERIFY(sheet->closeButton()->isVisible());
  // Its price stands still.
  const QString detail = sheet->detailLabel()->text();
  QVERIFY2(detail.endsWith(QStringLiteral("\u2192 \u2013")), qPrintable(detail));
  QVERIFY(b.t.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  b.t.frame();
  QCOMPARE(sheet->detailLabel()->text(), detail);
  QCoreApplication::processEvents();
  QVERIFY(!QImage(test::saveScreen(
                      &b.w->window,
                      QStringLiteral("forex_modify_sheet_closed_%1_%2").arg(dark ? "dark" : "light").arg(width)))
               .isNull());

  QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
  QVERIFY(b.sheetsClosed());
  b.t.fx.settle();
  QCOMPARE(b.requestsTo(kModifyPath), 0);
  QCOMPARE(b.snack(), std::nullopt);
}

void ForexTradeActionsTest::modifyRefusalRestoresFormerLevels() {
  TradeActionsBook b;
  b.answers.refusal = QStringLiteral("ValidationException: Stop loss too close");
  b.answers.delayMs = 400;
  const int refreshes = b.t.fx.countFor(test::kPositionsPath, test::kLiveId);
  const ForexPosition xau = *b.model().shownPosition(kXauusdId);
  auto modify = b.model().modify(xau, ForexModifyLevels{.sl = 2050.0, .tp = 2000.0});
  QCOMPARE(b.held(kXauusdId)->stopLossPrice, std::optional(2050.0));
  QCOMPARE(b.held(kXauusdId)->takeProfitPrice, std::optional(2000.0));
  // A push moves the levels again while the request runs.
  Json pushed = test::terminalPositions()[1];
  pushed["stopLossPrice"] = 2060.0;
  pushed["takeProfitPrice"] = 1990.0;
  QVERIFY(b.t.fx.pushPositions(Json::array({pushed})));
  QVERIFY(test::waitUntil([&] { return b.held(kXauusdId)->stopLossPrice == 2060.0; }));
  test::await(std::move(modify));
  // The former levels come back, whatever came in between.
  QCOMPARE(b.held(kXauusdId)->stopLossPrice, std::optional(2045.0));
  QCOMPARE(b.held(kXauusdId)->takeProfitPrice, std::nullopt);
  QCOMPARE(b.model().shownPosition(kXauusdId)->stopLossPrice, std::optional(2045.0));
  QCOMPARE(b.snack(), std::optional(QStringLiteral("Modify rejected: Stop loss too close")));
  QVERIFY(!b.model().isBusy(kXauusdId));
  // The book is read again at once (no clock moves), and shows the backend's levels.
  QVERIFY(test::waitUntil([&] { return b.t.fx.countFor(test::kPositionsPath, test::kLiveId) == refreshes + 1; }));
  QVERIFY(test::waitUntil([&] { return b.t.fx.client->requestsInFlight() == 0; }));
  b.t.fx.settle(150);
  QCOMPARE(b.t.fx.countFor(test::kPositionsPath, test::kLiveId), refreshes + 1);
  QCOMPARE(b.held(kXauusdId)->stopLossPrice, std::optional(2045.0));
  QCOMPARE(b.held(kXauusdId)->takeProfitPrice, std::nullopt);
}

// ---- Cancel -----------------------------------------------------------------------

void ForexTradeActionsTest::cancelPendingOrder() {
  TradeActionsBook b;
  b.answers.delayMs = 300;
  const QString path = test::kOrdersPath + QStringLiteral("/") + kOrderId;
  QTest::mouseClick(b.page->orderRows()[0]->cancelButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return b.t.fx.server.countTo(path) == 1; }));
  QPushButton* cancel = b.page->orderRows()[0]->cancelButton();
  QCOMPARE(cancel->text(), QStringLiteral("Canceling\u2026"));
  QVERIFY(!cancel->isEnabled());
  // A second tap while it runs sends nothing.
  test::await(b.model().cancelOrder(*b.model().shownOrder(kOrderId)));
  QVERIFY(b.waitForSnack(QStringLiteral("Order canceled")));
  QCOMPARE(b.t.fx.server.countTo(path), 1);
  const backend::RecordedRequest request = b.t.fx.server.requestsTo(path).first();
  QCOMPARE(request.method, QByteArray("DELETE"));
  QVERIFY(!request.header("Idempotency-Key").isEmpty());
  // The row keeps its place, marked cancelling, until the reload that follows.
  QVERIFY(test::waitUntil([&] { return b.page->orderRows().isEmpty(); }));
  QVERIFY(!b.page->ordersBand());
  QVERIFY(!b.model().isCancelling(kOrderId));
  QVERIFY(b.snackLasts(ForexTradeBookModel::kBriefNoticeMs));
  // The silent reload that follows agrees with the backend.
  QVERIFY(test::waitUntil([&] { return b.t.fx.s().pendingOrders().isEmpty(); }));
  QVERIFY(b.page->orderRows().isEmpty());
}

void ForexTradeActionsTest::refusedCancelKeepsTheOrder() {
  TradeActionsBook b;
  b.answers.refusal = QStringLiteral("Order already filled");
  QTest::mouseClick(b.page->orderRows()[0]->cancelButton(), Qt::LeftButton);
  QVERIFY(b.waitForSnack(QStringLiteral("Cancel rejected: Order already filled")));
  QVERIFY(test::waitUntil([&] { return !b.model().isCancelling(kOrderId); }));
  QCOMPARE(b.page->orderRows().size(), 1);
  QCOMPARE(b.page->orderRows()[0]->cancelButton()->text(), QStringLiteral("Cancel"));
  QVERIFY(b.page->orderRows()[0]->cancelButton()->isEnabled());
}

// ---- Bulk close -------------------------------------------------------------------

void ForexTradeActionsTest::bulkSheetEntries() {
  TradeActionsBook b(
      Json::array({scriptedPosition("up", 5), scriptedPosition("flat", 0), scriptedPosition("down", -2)}));
  QVERIFY(b.page->positionsBand()->moreButton());
  QTest::mouseClick(b.page->positionsBand()->moreButton(), Qt::LeftButton);
  ForexBulkCloseSheet* sheet = b.openSheet<ForexBulkCloseSheet>();
  QVERIFY(sheet);
  QCOMPARE(sheet->labels(),
           (QStringList{"Close All Positions (3)", "Close Profitable Positions (1)", "Close Losing Positions (1)"}));
  // No confirmation: the losing entry closes the losing position at once.
  QTest::mouseClick(sheet->entries()[2], Qt::LeftButton);
  QVERIFY(b.waitForSnack(QStringLiteral("Closed 1 of 1 position(s)")));
  QCOMPARE(b.requestsTo(kBulkClosePath), 1);
  QVERIFY(b.lastBody(kBulkClosePath)["positionIds"] == Json::array({"down"}));
  QCOMPARE(test::idsOf(b.t.fx.s().openPositions()), (QStringList{"up", "flat"}));
  QVERIFY(b.snackLasts(SnackBarSpec::kDefaultDurationMs));
}

void ForexTradeActionsTest::closeAllClosesWhatTheBackendClosed() {
  TradeActionsBook b(Json::array({scriptedPosition("a", 5), scriptedPosition("b", 0), scriptedPosition("c", -2)}));
  b.answers.bulkFailures = {QStringLiteral("b")};
  b.answers.delayMs = 250;
  const int refreshes = b.t.fx.countFor(test::kPositionsPath, test::kLiveId);
  QTest::mouseClick(b.page->positionsBand()->moreButton(), Qt::LeftButton);
  ForexBulkCloseSheet* sheet = b.openSheet<ForexBulkCloseSheet>();
  QTest::mouseClick(sheet->entries()[0], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return b.page->isProgressShown(); }));
  // The rows of a close-all are not marked busy.
  QVERIFY(!b.model().isBusy(QStringLiteral("a")));
  QVERIFY(b.waitForSnack(QStringLiteral("Closed 2 of 3 position(s)")));
  const Json body = b.lastBody(kBulkClosePath);
  QCOMPARE(json::text(json::find(body, "accountId")), test::kLiveId);
  QVERIFY(body["positionIds"] == Json::array({"a", "b", "c"}));
  QCOMPARE(test::idsOf(b.t.fx.s().openPositions()), QStringList{"b"});
  QVERIFY(test::waitUntil([&] { return b.page->positionTiles().size() == 1; }));
  QVERIFY(test::waitUntil([&] { return !b.page->isProgressShown(); }));
  QVERIFY(test::waitUntil([&] { return b.t.fx.countFor(test::kPositionsPath, test::kLiveId) > refreshes; }));
  // The backend's own message is shown when it sends one.
  b.answers.bulkFailures.clear();
  b.answers.bulkMessage = QStringLiteral("All positions closed");
  b.snacks()->removeAll();
  test::await(b.model().closeAll(b.model().livePositions()));
  QCOMPARE(b.snack(), std::optional(QStringLiteral("All positions closed")));
  QVERIFY(b.t.fx.s().openPositions().isEmpty());
}

void ForexTradeActionsTest::closeAllGuards() {
  TradeActionsBook b;
  b.answers.delayMs = 400;
  const QList<ForexPosition> all = b.model().livePositions();
  auto first = b.model().closeAll({all[1]});
  QVERIFY(b.model().view().bulkClosing);
  QVERIFY(b.t.fx.waitForRequests(kBulkClosePath, 1));
  // A second close-all is ignored without a message; a single close still runs.
  test::await(b.model().closeAll(all));
  QCOMPARE(b.snack(), std::nullopt);
  b.answers.delayMs = 0;
  test::await(b.model().close(all[0]));
  QVERIFY(b.model().view().bulkClosing);
  QCOMPARE(b.snack(), std::optional(QStringLiteral("Closed EURUSD buy 0.10")));
  test::await(std::move(first));
  QCOMPARE(b.requestsTo(kBulkClosePath), 1);
  QCOMPARE(b.requestsTo(kClosePath), 1);
  QVERIFY(!b.model().view().bulkClosing);
  QVERIFY(b.t.fx.s().openPositions().isEmpty());
  // Nothing to close sends nothing.
  test::await(b.model().closeAll({}));
  QCOMPARE(b.requestsTo(kBulkClosePath), 1);
}

// ---- Double clicks -------------------------------------------------------------------

// The rows move under the pointer between the two clicks of a double click (the
// closed row goes, the next one comes up): the second click reaches the next row's
// close button, which ignores it.
void ForexTradeActionsTest::doubleClickOnCloseSendsOneRequest() {
  TradeActionsBook b;
  // The reload after the close answers late, so the closing row is seen in its place
  // however quickly a loaded machine runs the rest.
  b.t.fx.server.on("GET", test::kPositionsPath, [&b](const backend::RecordedRequest& r) {
    const bool closed = b.requestsTo(kClosePath) > 0;
    return backend::Reply::json(
               Json{{"data", b.t.fx.positionsByAccount.value(r.query.queryItemValue("accountId"), Json::array())}})
        .after(closed ? 300 : 0);
  });
  b.model().toggleExpanded(kEurusdId);
  b.model().toggleExpanded(kXauusdId);
  b.laidOut();
  QPushButton* close = b.tile(kEurusdId)->closeButton();
  const QPoint at = b.inWindow(close);
  test::doubleClickAt(close, {}, [&] {
    QVERIFY(test::waitUntil([&] { return !b.held(kEurusdId); }));
    // Marked closing in its place until the reload.
    QVERIFY(b.tile(kEurusdId) && b.tile(kEurusdId)->input().isClosing);
    QVERIFY(test::waitUntil([&] { return !b.tile(kEurusdId); }));
    // The next row moves up on the layout pass after the removal, which a slow
    // machine may not have run yet.
    QVERIFY(test::waitUntil([&] { return b.under(at) == b.tile(kXauusdId)->closeButton(); }));
  });
  b.t.fx.settle();
  QCOMPARE(b.tradeRequests().size(), 1);
  QCOMPARE(b.requestsTo(kClosePath), 1);
  QVERIFY(b.held(kXauusdId));
  QVERIFY(!b.model().isBusy(kXauusdId));
  // A click of its own, later, closes it.
  QTest::mouseClick(b.tile(kXauusdId)->closeButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return b.requestsTo(kClosePath) == 2; }));
}

void ForexTradeActionsTest::doubleClickOnCancelSendsOneRequest() {
  Json orders = test::terminalOrders();
  Json second = orders[0];
  second["id"] = "9c03";
  second["price"] = 148.25;
  orders.push_back(second);
  TradeActionsBook b(std::nullopt, orders);
  QCOMPARE(b.page->orderRows().size(), 2);
  b.laidOut();
  QPushButton* cancel = b.page->orderRows()[0]->cancelButton();
  const QPoint at = b.inWindow(cancel);
  test::doubleClickAt(cancel, {}, [&] {
    QVERIFY(test::waitUntil([&] { return b.page->orderRows().size() == 1; }));
    QVERIFY(test::waitUntil([&] { return b.under(at) == b.page->orderRows()[0]->cancelButton(); }));
  });
  b.t.fx.settle();
  QCOMPARE(b.tradeRequests().size(), 1);
  QCOMPARE(b.tradeRequests()[0].path, test::kOrdersPath + QStringLiteral("/9c02"));
  QCOMPARE(test::idsOf(b.t.fx.s().pendingOrders()), QStringList{"9c03"});
}

// The sheet closes with the first click and uncovers the rows below it: the second
// click reaches a row's close button, which ignores it.
void ForexTradeActionsTest::doubleClickOnBulkEntrySendsOneRequest() {
  Json positions = Json::array();
  for (const char* id : {"a", "b", "c", "d", "e", "f"}) positions.push_back(scriptedPosition(id, id[0] < 'd' ? 5 : -2));
  TradeActionsBook b(positions, std::nullopt, {700, 640});
  b.answers.delayMs = 150;
  QList<QRect> closeButtons;
  for (Mt5PositionTile* tile : b.page->positionTiles()) b.model().toggleExpanded(tile->input().position.id);
  b.laidOut();
  for (Mt5PositionTile* tile : b.page->positionTiles()) {
    QPushButton* close = tile->closeButton();
    closeButtons.append(QRect(close->mapTo(&b.w->window, QPoint(0, 0)), close->size()));
  }
  QTest::mouseClick(b.page->positionsBand()->moreButton(), Qt::LeftButton);
  ForexBulkCloseSheet* sheet = b.openSheet<ForexBulkCloseSheet>();
  QVERIFY(sheet);
  // A point of an entry with a close button below it.
  std::optional<QPoint> at;
  qsizetype chosen = -1;
  QStringList seen;
  for (qsizetype e = 0; e < sheet->entries().size() && !at; ++e) {
    Mt5PressableRow* row = sheet->entries()[e];
    const QRect entry(row->mapTo(&b.w->window, QPoint(0, 0)), row->size());
    seen.append(
        QStringLiteral("entry %1,%2 %3x%4").arg(entry.x()).arg(entry.y()).arg(entry.width()).arg(entry.height()));
    for (const QRect& button : closeButtons) {
      if (!at && entry.intersects(button)) {
        at = entry.intersected(button).center();
        chosen = e;
      }
    }
  }
  for (const QRect& button : closeButtons) seen.append(QStringLiteral("close %1,%2").arg(button.x()).arg(button.y()));
  QVERIFY2(at, qPrintable(seen.join(u"; ")));
  test::doubleClickAt(&b.w->window, *at, [&] {
    QVERIFY(b.sheetsClosed());
    QVERIFY(qobject_cast<QPushButton*>(b.under(*at)));
  });
  const QList<QStringList> closing{{"a", "b", "c", "d", "e", "f"}, {"a", "b", "c"}, {"d", "e", "f"}};
  const QStringList& closed = closing[chosen];
  QVERIFY(b.waitForSnack(QStringLiteral("Closed %1 of %1 position(s)").arg(closed.size())));
  b.t.fx.settle();
  QCOMPARE(b.tradeRequests().size(), 1);
  QCOMPARE(b.tradeRequests()[0].path, kBulkClosePath);
  QCOMPARE(b.t.fx.s().openPositions().size(), 6 - closed.size());
}

// ---- Accounts and lifetime ----------------------------------------------------------

void ForexTradeActionsTest::emptyAccountIdUsesTheActiveAccount() {
  TradeActionsBook b(Json::array({scriptedPosition("anon", 3, ""), scriptedPosition("named", 1)}));
  const ForexPosition anon = *b.model().shownPosition(QStringLiteral("anon"));
  QCOMPARE(anon.accountId.value_or(QString()), QString());
  test::await(b.model().modify(anon, ForexModifyLevels{.sl = 1.07}));
  QCOMPARE(json::text(json::find(b.lastBody(kModifyPath), "accountId")), test::kLiveId);
  test::await(b.model().close(anon));
  QCOMPARE(json::text(json::find(b.lastBody(kClosePath), "accountId")), test::kLiveId);
  QVERIFY(!b.held(QStringLiteral("anon")));
}

void ForexTradeActionsTest::pageClosedWhileClosing() {
  TradeActionsBook b;
  b.answers.delayMs = 300;
  b.model().toggleExpanded(kEurusdId);
  QTest::mouseClick(b.tile(kEurusdId)->closeButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return b.requestsTo(kClosePath) == 1; }));
  delete b.page;
  b.page = nullptr;
  // The backend's answer still reaches the session; nobody shows a snack.
  QVERIFY(test::waitUntil([&] { return !b.held(kEurusdId); }));
  b.t.fx.settle(100);
  QCOMPARE(b.snack(), std::nullopt);
  QVERIFY(b.held(kXauusdId));
}

void ForexTradeActionsTest::accountSwitchWithFailingReads_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  QTest::newRow("500 light narrow") << 500 << "light" << 360;
  QTest::newRow("404 dark wide") << 404 << "dark" << 900;
  QTest::newRow("404 light wide") << 404 << "light" << 900;
  QTest::newRow("500 dark narrow") << 500 << "dark" << 360;
}

// The trader switches from LIVE to DEMO while DEMO's reads fail: nothing of LIVE
// stays under the DEMO header, neither its rows nor the figures they feed; the book
// shows loading, then why with Try Again, then DEMO's own rows, and a close goes to
// the account shown. A LIVE row kept from before the switch (a sheet opened then)
// is never traded.
void ForexTradeActionsTest::accountSwitchWithFailingReads() {
  QFETCH(int, status);
  QFETCH(QString, theme);
  QFETCH(int, width);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const auto lightAgain = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  TradeActionsBook b(std::nullopt, std::nullopt, QSize(width, 760));
  Json demoPosition = scriptedPosition("d-1", 4.5, "demo-1");
  b.t.fx.positionsByAccount.insert(test::kDemoId, Json::array({demoPosition}));
  const QString message = status == 404 ? QStringLiteral("Account not found") : QStringLiteral("Internal error");
  bool failing = true;
  b.t.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    const bool reads = r.path == test::kPositionsPath || r.path == test::kOrdersPath;
    if (!failing || !reads || r.query.queryItemValue("accountId") != test::kDemoId) return std::nullopt;
    return backend::Reply::json(Json{{"message", json::toStd(message)}}, status).after(400);
  });
  const auto restore = qScopeGuard([&] { b.t.fx.server.setGate({}); });
  ForexTradeBookPage* page = b.page;
  QCOMPARE(page->positionTiles().size(), 2);
  // What a sheet opened on LIVE's rows before the switch holds.
  const ForexPosition staleRow = *b.model().shownPosition(kEurusdId);
  const ForexOrder staleOrder = *b.model().shownOrder(kOrderId);
  const QList<ForexPosition> staleBook = b.model().livePositions();
  const auto summary = [&] {
    QStringList lines;
    for (const ForexSummaryLine& l : page->summaryShown()) lines.append(l.label + u' ' + l.value);
    return lines;
  };
  const QString demoBalance = QStringLiteral("Balance: ") + formatMt5Money(100000);
  const QStringList unknownFigures{demoBalance, QStringLiteral("Equity: \u2013"), QStringLiteral("Margin: 0.00"),
                                   QStringLiteral("Free margin: \u2013")};

  b.t.fx.s().selectAccountById(test::kDemoId);
  b.laidOut();
  // At once: the DEMO header over none of LIVE's rows or figures, and loading.
  const ForexTradeBookView& view = b.model().view();
  QCOMPARE(page->headerSwitcher()->look().label, test::kDemoLogin);
  QCOMPARE(view.account->id, test::kDemoId);
  QCOMPARE(view.positionRows, 0);
  QVERIFY(view.orders.isEmpty());
  QCOMPARE(view.figures.floatingPnl, 0.0);
  QCOMPARE(view.tickets, ForexTicketsShown::loading);
  QVERIFY(page->positionTiles().isEmpty());
  QVERIFY(page->orderRows().isEmpty());
  QVERIFY(!page->ordersBand());
  QVERIFY(!page->positionsBand()->moreButton());
  QVERIFY(page->pnlText().isEmpty());
  QVERIFY(page->noPositionsText().isEmpty());
  QCOMPARE(summary(), unknownFigures);
  QVERIFY(page->ticketsLoadingView()->isVisible());
  QVERIFY(!page->ticketsErrorView()->isVisible());
  QVERIFY(!QImage(test::saveScreen(&b.w->window,
                                   QStringLiteral("forex_trade_book_switch_loading_%1_%2").arg(theme).arg(width)))
               .isNull());

  // DEMO's reads fail: why, with Try Again, and still nothing of LIVE.
  QVERIFY(test::waitUntil([&] { return page->ticketsErrorView()->isVisible(); }));
  QCOMPARE(view.tickets, ForexTicketsShown::failed);
  const QString error = page->ticketsErrorView()->messageLabel()->text();
  // An account the server does not know is said in the session's words, once.
  if (status == 404) {
    QCOMPARE(error, ForexSession::kAccountNotFoundText);
  } else {
    QVERIFY2(error.startsWith(ForexTradeBookModel::kTicketsFailedPrefix) && error.contains(message), qPrintable(error));
  }
  QVERIFY(page->accountNoticeText().isEmpty());
  QCOMPARE(page->ticketsErrorView()->retryButton()->text(), QStringLiteral("Try Again"));
  QVERIFY(!page->ticketsLoadingView()->isVisible());
  QVERIFY(page->positionTiles().isEmpty());
  QVERIFY(page->orderRows().isEmpty());
  QVERIFY(page->pnlText().isEmpty());
  QCOMPARE(summary(), unknownFigures);
  QCOMPARE(b.t.fx.s().activeAccount()->id, test::kDemoId);
  QVERIFY(!QImage(test::saveScreen(&b.w->window,
                                   QStringLiteral("forex_trade_book_switch_error_%1_%2").arg(theme).arg(width)))
               .isNull());

  // LIVE's rows kept from before the switch are never traded: nothing is sent.
  test::await(b.model().close(staleRow));
  QVERIFY(b.waitForSnack(ForexTradeBookModel::kOtherAccountPositionText));
  test::await(b.model().modify(staleRow, ForexModifyLevels{.sl = 1.07}));
  test::await(b.model().cancelOrder(staleOrder));
  test::await(b.model().closeAll(staleBook));
  b.t.fx.settle(100);
  QVERIFY(b.tradeRequests().isEmpty());
  b.snacks()->removeAll();

  // The backend is well again: Try Again brings DEMO's own row and figures.
  failing = false;
  QTest::mouseClick(page->ticketsErrorView()->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return page->positionTiles().size() == 1; }));
  b.laidOut();
  QCOMPARE(page->positionTiles()[0]->input().position.id, QStringLiteral("d-1"));
  QCOMPARE(view.tickets, ForexTicketsShown::shown);
  QVERIFY(!page->ticketsErrorView()->isVisible());
  QVERIFY(!page->ticketsLoadingView()->isVisible());
  QCOMPARE(page->pnlText(), QStringLiteral("4.50 USD"));
  QCOMPARE(summary(),
           (QStringList{demoBalance, QStringLiteral("Equity: ") + formatMt5Money(100004.5),
                        QStringLiteral("Margin: 0.00"), QStringLiteral("Free margin: ") + formatMt5Money(100004.5)}));

  // A close pressed on the shown row acts on the shown account alone.
  b.model().toggleExpanded(QStringLiteral("d-1"));
  b.laidOut();
  QTest::mouseClick(b.tile(QStringLiteral("d-1"))->closeButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return b.requestsTo(kClosePath) == 1; }));
  const Json body = b.lastBody(kClosePath);
  QCOMPARE(json::text(json::find(body, "accountId")), test::kDemoId);
  QCOMPARE(json::text(json::find(body, "positionId")), QStringLiteral("d-1"));
  QVERIFY(b.waitForSnack(QStringLiteral("Closed EURUSD buy 0.10")));
  QCOMPARE(b.tradeRequests().size(), 1);
}

// A failed read of the pending orders keeps the orders shown, without words; where
// none have been read for the account shown, the place of the orders says the read
// failed, with Try Again, and the next read that succeeds brings them.
void ForexTradeActionsTest::failedOrdersReadOnTheTradeTab() {
  TradeActionsBook b;
  Json demoOrder = test::terminalOrders()[0];
  demoOrder["id"] = "d-ord";
  demoOrder["accountId"] = "demo-1";
  b.t.fx.positionsByAccount.insert(test::kDemoId, Json::array({scriptedPosition("d-1", 4.5, "demo-1")}));
  b.t.fx.ordersByAccount.insert(test::kDemoId, Json::array({demoOrder}));
  bool failing = true;
  b.t.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (!failing || r.path != test::kOrdersPath) return std::nullopt;
    return backend::Reply::json(Json{{"message", "Internal error"}}, 500);
  });
  const auto restore = qScopeGuard([&] { b.t.fx.server.setGate({}); });
  ForexTradeBookPage* page = b.page;
  const auto ordersError = [&] { return page->ordersErrorView(); };
  QCOMPARE(page->orderRows().size(), 1);

  // LIVE's orders were read: a failed read keeps them, and says nothing.
  test::await(b.model().refresh());
  b.laidOut();
  QCOMPARE(page->orderRows().size(), 1);
  QCOMPARE(b.model().view().orders.first().id, kOrderId);
  QVERIFY(page->ordersBand());
  QVERIFY(!ordersError()->isVisible());

  // DEMO's orders were never read: its positions show, and the orders' place says why.
  b.t.fx.s().selectAccountById(test::kDemoId);
  QVERIFY(test::waitUntil([&] { return page->positionTiles().size() == 1; }));
  QVERIFY(test::waitUntil([&] { return ordersError()->isVisible(); }));
  b.laidOut();
  QVERIFY(page->orderRows().isEmpty());
  QVERIFY(page->ordersBand());
  QCOMPARE(ordersError()->messageLabel()->text(), ForexTradeBookModel::kOrdersFailedPrefix + "Internal error");
  QCOMPARE(ordersError()->messageLabel()->textFormat(), Qt::PlainText);
  QCOMPARE(ordersError()->retryButton()->text(), QStringLiteral("Try Again"));
  QVERIFY(!page->ticketsErrorView()->isVisible());
  QVERIFY(!QImage(test::saveScreen(&b.w->window, QStringLiteral("forex_trade_book_orders_failed"))).isNull());

  // The backend is well again: Try Again brings DEMO's order.
  failing = false;
  QTest::mouseClick(ordersError()->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return page->orderRows().size() == 1; }));
  b.laidOut();
  QVERIFY(!ordersError()->isVisible());
  QCOMPARE(b.model().view().orders.first().id, QStringLiteral("d-ord"));
}
