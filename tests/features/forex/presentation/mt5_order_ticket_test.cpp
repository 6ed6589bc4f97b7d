/*
 * Checks an order ticket, both its model and its sheet, against a scripted backend and a clock
 * moved by hand. TicketHarness holds the backend and stores the orders it accepts; OpenTicket
 * shows the sheet in a window and keeps the task that ends with it. A typical test pushes a quote,
 * ends the frame, submits through the model or a button, then looks at the notices or snack bar,
 * the request bodies received and the session's tickets. An order meant to go through needs a
 * quote first. The theme is shared by the whole program, so tests that change it put the light one
 * back.
 */
#include "features/forex/presentation/mt5_order_ticket_test.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/snack_bar_view.h"
#include "features/forex/cross_pair_fixture.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/mt5_order_ticket_model.h"
#include "features/forex/presentation/utils/forex_price_input.h"
#include "features/forex/presentation/utils/forex_request_gate.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/mt5_step_row.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "support/screen_checks.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

const QString kOrderPath = QStringLiteral("/api/forex/trade/order");
// QColor::fromRgba takes the alpha from the constant too, where the QColor constructor from a QRgb
// ignores it. The comparisons with these colours therefore cover the alpha as well.
const QColor kUpBlue = QColor::fromRgba(Mt5Colors::kBuyBlue);
const QColor kDownRed = QColor::fromRgba(Mt5Colors::kSellRed);

// The scripted terminal with a backend that takes orders: a market order opens
// position "p-77", a pending one becomes order "o-55"; both then show in the
// tickets the backend lists.
struct TicketHarness {
  ForexSessionHarness fx;
  // Answers the order route. The route looks this function up at each request, so a test can
  // replace it after the harness is built and the next order gets the new answer.
  std::function<backend::Reply(const backend::RecordedRequest&)> orderReply;

  // Starts the terminal with its usual markets, or with the given ones. A list of its own has to
  // be set after the backend is scripted and before the session starts, and the wait for the same
  // number of markets makes sure the session has read it before a ticket is built.
  explicit TicketHarness(bool weekend = false, const Json& markets = nullptr) {
    if (!markets.is_null()) {
      fx.scriptTerminal(weekend);
      fx.marketsByAccount.insert(test::kLiveId, markets);
      fx.startWithAccount();
      test::waitUntil([&] { return fx.s().markets().size() == qsizetype(markets.size()); });
      fx.settle();
    } else {
      fx.startTerminal(weekend);
    }
    // This lambda and the route below keep the address of the harness, so a harness must stay
    // where it was built: after a copy or a move they would still use the old object.
    orderReply = [this](const backend::RecordedRequest& r) { return accept(r.json()); };
    fx.server.on("POST", kOrderPath, [this](const backend::RecordedRequest& r) { return orderReply(r); });
  }

  // Stores the new ticket in the live account's list before it answers, so a later read of
  // positions or orders returns it and a refresh does not make it vanish. The ids are fixed, so
  // two market orders in one test both become "p-77", and the ticket is stored under the live
  // account whichever account the body names.
  backend::Reply accept(const Json& body) {
    // Any type other than MARKET is handled as a pending order, and the body of such an order has
    // to carry a price, since it is copied into the stored order and into the answer.
    const bool market = body.value("type", "") == "MARKET";
    if (market) {
      Json opened{{"id", "p-77"},         {"accountId", "live-1"}, {"symbol", body["symbol"]}, {"side", body["side"]},
                  {"lots", body["lots"]}, {"entryPrice", 1.08614}, {"status", "OPEN"}};
      fx.positionsByAccount[test::kLiveId].push_back(opened);
      return backend::Reply::json(Json{{"data", Json{{"positionId", "p-77"}, {"entryPrice", 1.08614}}}});
    }
    Json pending{{"id", "o-55"},         {"accountId", "live-1"}, {"symbol", body["symbol"]}, {"side", body["side"]},
                 {"type", body["type"]}, {"lots", body["lots"]},  {"price", body["price"]},   {"status", "OPEN"}};
    fx.ordersByAccount[test::kLiveId].push_back(pending);
    return backend::Reply::json(Json{{"data", Json{{"id", "o-55"}, {"price", body["price"]}, {"status", "OPEN"}}}});
  }

  // The session is passed with a deleter that does nothing, because the harness owns it and a
  // usual shared_ptr would delete it a second time. A model or sheet using these services must
  // therefore be gone before the harness is.
  ForexTerminalServices services() {
    return {.session = std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}),
            .socket = fx.socket,
            .service = fx.service,
            .clock = &fx.clock};
  }
  // Builds the model without any window, for tests of its rules. It lives as long as the returned
  // pointer: in an expression such as h.ticket(x)->lots() it is destroyed at the end of the
  // statement.
  std::unique_ptr<Mt5OrderTicketModel> ticket(const std::optional<QString>& symbol = QStringLiteral("EURUSD")) {
    return std::make_unique<Mt5OrderTicketModel>(services(), symbol);
  }
  // A tick handled as if the socket had received it, then the frame's end.
  void tick(const char* symbol, double bid, double ask) {
    fx.socket->handleText(
        json::toQString(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", ask}}.dump()));
    frame();
  }
  // The clock moves only when a test moves it, so quotes held back for the next frame reach the
  // ticket through this call. A test that reads a price right after pushing it, without a frame,
  // would read the earlier one.
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }
  // Lists the bodies of the orders sent, in the order they arrived, refused ones included. Its
  // size counts sends, not orders placed.
  QList<Json> orders() {
    QList<Json> out;
    for (const auto& r : fx.server.requestsTo(kOrderPath)) out.append(r.json());
    return out;
  }
};

// The ticket opened over a window of its own.
struct OpenTicket {
  // Declared before the task below. Members are destroyed in reverse order, so the task goes first
  // and the window, with the sheet inside it, goes after.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // Ends when the sheet has closed. A test that awaits it moves it out of here, so it can be
  // awaited once.
  std::optional<QCoro::Task<void>> closed;
  // Looked up once on opening and owned by the window, not by this struct. After the sheet has
  // closed this pointer may be stale, so tests then ask isOpen(), which searches the window again.
  Mt5OrderTicketSheet* sheet = nullptr;

  // `screen`: the display the window opens on, at its top left (the platform's first when null).
  OpenTicket(TicketHarness& h, const QString& symbol, QSize size = QSize(700, 900), QScreen* screen = nullptr) {
    window->resize(size);
    // Screen and position are set before show(), so the window appears on that display from the
    // start.
    if (screen) {
      window->setScreen(screen);
      window->move(screen->availableGeometry().topLeft());
    }
    window->show();
    // Ties the snack bar to the harness's clock, so its timing follows the steps of the test and
    // not the real time they take.
    SnackBarHost::of(window.get())->setClock(h.fx.clock);
    closed.emplace(showMt5OrderTicketSheet(window.get(), h.services(), symbol));
    // A QCoro task runs as soon as it is called, up to its first suspension. The sheet is
    // therefore already a child of the window here and can be found without waiting.
    sheet = window->findChild<Mt5OrderTicketSheet*>();
  }
  bool isOpen() const { return !window->findChildren<Mt5OrderTicketSheet*>().isEmpty(); }
  // The sheets on screen: the ticket, and the picker over it.
  QList<BottomSheet*> sheets() const {
    // Hidden sheets are left out, so a count of 2 means that the picker is open over the ticket.
    // Children are found in the order they were added, which makes last() the picker; tests send
    // Escape to it.
    QList<BottomSheet*> shown;
    for (BottomSheet* s : window->findChildren<BottomSheet*>()) {
      if (s->isVisible()) shown.append(s);
    }
    return shown;
  }
  std::optional<QString> snack() const { return SnackBarHost::of(window.get())->currentMessage(); }
};

// Sends a mouse event and does not call the button's own click(), so a disabled button ignores it
// as it would for a trader. The test of a failing order relies on this for its second press.
void clickOn(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

QString textOf(const Json& body, const char* key) {
  return json::text(json::find(body, key));
}

// The result is compared as a list, so a key too many, a key missing or another order of keys
// fails the test.
QStringList keysOf(const Json& body) {
  QStringList keys;
  for (const auto& k : test::jsonKeys(body)) keys << QString::fromStdString(k);
  return keys;
}

}  // namespace

void Mt5OrderTicketTest::initTestCase() {
  // QSignalSpy stores signal arguments as QVariant, so the notice type has to be known to the
  // meta-type system before the tests read it back with value<Mt5TicketNotice>().
  qRegisterMetaType<Mt5TicketNotice>();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// Needed besides the resets at the end of the theme tests: a failed check returns from its test at
// once, so a dark row that fails midway never reaches its own reset.
void Mt5OrderTicketTest::cleanupTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void Mt5OrderTicketTest::opensOnTheSymbolWithItsMinimumLots() {
  Json plain = test::market("EURUSD");
  Json big = test::market("BIGLOT");
  big["minLot"] = 250;
  Json tenth = test::market("TENTH");
  tenth["minLot"] = 0.1;
  tenth["lotStep"] = 0.1;
  TicketHarness h(false, Json::array({plain, big, tenth}));

  // The initial symbol in its normal form; blank falls back to the active symbol.
  QCOMPARE(h.ticket(QStringLiteral(" eur/usd "))->symbol(), QStringLiteral("EURUSD"));
  // Another symbol is made active here so that the two checks below can tell the session's active
  // symbol from a fixed default such as EURUSD.
  h.fx.s().selectSymbol(QStringLiteral("TENTH"));
  QCOMPARE(h.ticket(QStringLiteral("   "))->symbol(), QStringLiteral("TENTH"));
  QCOMPARE(h.ticket(std::nullopt)->symbol(), QStringLiteral("TENTH"));

  // Lots start at the market's minimum, within [0.01, 100].
  QCOMPARE(h.ticket(QStringLiteral("EURUSD"))->lots(), 0.01);
  // BIGLOT asks for at least 250 lots, which is cut to the upper bound of 100. NOMARKET is in no
  // list, so there is no minimum to read and the lower bound of 0.01 is used.
  QCOMPARE(h.ticket(QStringLiteral("BIGLOT"))->lots(), 100.0);
  QCOMPARE(h.ticket(QStringLiteral("TENTH"))->lots(), 0.1);
  QCOMPARE(h.ticket(QStringLiteral("NOMARKET"))->lots(), 0.01);

  // The held tick starts from the socket's latest price; the symbol is asked of the socket.
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  h.tick("EURUSD", 1.08512, 1.08526);
  // Built after the quote came in and read without another frame, so the prices can only come from
  // what the socket already holds. The move is none because a first price has no earlier one to be
  // compared with.
  auto ticket = h.ticket();
  QCOMPARE(ticket->shownBid(), std::optional<double>(1.08512));
  QCOMPARE(ticket->shownAsk(), std::optional<double>(1.08526));
  QCOMPARE(ticket->bidMove(), QuoteMove::none);
  // Kept in a variable so that this ticket is alive while the test polls the socket's frames for
  // its symbol; a temporary would be gone before the wait starts.
  auto big2 = h.ticket(QStringLiteral("BIGLOT"));
  QVERIFY(test::waitUntil([&] { return h.fx.frames().join(' ').contains("BIGLOT"); }));
}

// Each row adds delta to lots and expects the sum rounded to the market's lot step and kept within
// its limits. For the first row 0.3 - 0.5 = -0.2, which is raised to the minimum of 0.01; for the
// second 99.8 + 0.5 = 100.3, which is cut to 100.
void Mt5OrderTicketTest::lotSteps_data() {
  QTest::addColumn<double>("minLot");
  QTest::addColumn<double>("lotStep");
  QTest::addColumn<double>("maxLot");  // 0: absent
  QTest::addColumn<double>("lots");
  QTest::addColumn<double>("delta");
  QTest::addColumn<double>("expected");
  QTest::newRow("down to the minimum") << 0.01 << 0.01 << 100.0 << 0.3 << -0.5 << 0.01;
  QTest::newRow("up to the maximum") << 0.01 << 0.01 << 100.0 << 99.8 << 0.5 << 100.0;
  QTest::newRow("no float dust") << 0.01 << 0.01 << 100.0 << 0.2 << 0.1 << 0.3;
  // The sum is rounded to whole steps. 0.1 + 0.01 = 0.11 is 1.1 steps of 0.1 and goes back to one,
  // 0.1; two rows below, 0.1 + 0.05 = 0.15 is one and a half steps and goes up to two, 0.2.
  QTest::newRow("below the step rounds back") << 0.1 << 0.1 << 100.0 << 0.1 << 0.01 << 0.1;
  QTest::newRow("one step of 0.1") << 0.1 << 0.1 << 100.0 << 0.1 << 0.1 << 0.2;
  QTest::newRow("half a step rounds away from zero") << 0.1 << 0.1 << 100.0 << 0.1 << 0.05 << 0.2;
  // With a minimum of 10 and a maximum of 5 the maximum is disregarded and the range becomes 10 to
  // 100. So 9.5 is raised to 10, 100.4 is cut to 100 in the next row, and 10.5 passes in the one
  // after, though it is above 5.
  QTest::newRow("maximum below the minimum: floor") << 10.0 << 0.01 << 5.0 << 10.0 << -0.5 << 10.0;
  QTest::newRow("maximum below the minimum: ceiling 100") << 10.0 << 0.01 << 5.0 << 99.9 << 0.5 << 100.0;
  QTest::newRow("maximum below the minimum: between") << 10.0 << 0.01 << 5.0 << 10.0 << 0.5 << 10.5;
  QTest::newRow("no maximum: 100") << 0.01 << 0.01 << 0.0 << 99.99 << 0.1 << 100.0;
  // A minimum of 250 lies above the overall ceiling of 100, so no amount could satisfy both. The
  // lots stay as they were, and 100 + 0.5 gives 100.
  QTest::newRow("minimum above 100: no range, unchanged") << 250.0 << 0.01 << 0.0 << 100.0 << 0.5 << 100.0;
}

void Mt5OrderTicketTest::lotSteps() {
  QFETCH(double, minLot);
  QFETCH(double, lotStep);
  QFETCH(double, maxLot);
  QFETCH(double, lots);
  QFETCH(double, delta);
  QFETCH(double, expected);
  ForexMarket market;
  market.minLot = minLot;
  market.lotStep = lotStep;
  // A 0 in the table leaves the optional maximum unset, which is the case of a market listed
  // without one.
  if (maxLot > 0) market.maxLot = maxLot;
  QCOMPARE(Mt5LotLimits::of(market).stepped(lots, delta), expected);
}

// Each row gives the text a price field holds before one press of plus or minus and the text it
// holds after it. The step depends on the symbol's digits, and the start is the typed price when
// it is above zero, else the bid, else 1.
void Mt5OrderTicketTest::priceSteps_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("field");  // its text before the step
  QTest::addColumn<int>("direction");
  QTest::addColumn<QString>("expected");
  // Ticks: EURUSD 1.08512 / 1.08526, USDJPY 150.123 / 150.135, XAUUSD 2031.45 / 2031.85.
  QTest::newRow("5 digits: one pip from the bid") << "EURUSD"
                                                  << "" << 1 << "1.08522";
  QTest::newRow("5 digits: minus from the bid") << "EURUSD"
                                                << "" << -1 << "1.08502";
  // With 3 or 2 digits the step is one unit of the last digit: 150.123 becomes 150.124 and 2031.45
  // becomes 2031.46. With 5 digits it is ten such units, 0.0001, so 1.08512 becomes 1.08522.
  QTest::newRow("3 digits: +0.001") << "USDJPY"
                                    << "" << 1 << "150.124";
  QTest::newRow("2 digits: +0.01") << "XAUUSD"
                                   << "" << 1 << "2031.46";
  QTest::newRow("from a typed price") << "EURUSD"
                                      << "1.1" << 1 << "1.10010";
  // 1,0850 is read as 1.0850, and one step gives 1.0851. The result is written with the symbol's
  // five digits and a point, so the comma does not come back.
  QTest::newRow("a comma reads as the point") << "EURUSD"
                                              << "1,0850" << 1 << "1.08510";
  QTest::newRow("blanks: from the bid") << "EURUSD"
                                        << "   " << 1 << "1.08522";
  QTest::newRow("letters: from the bid") << "EURUSD"
                                         << "abc" << 1 << "1.08522";
  QTest::newRow("zero: from the bid") << "EURUSD"
                                      << "0" << -1 << "1.08502";
  // 0.00005 - 0.0001 would be -0.00005; the step stops at zero and still writes all five digits.
  QTest::newRow("never below 0") << "EURUSD"
                                 << "0.00005" << -1 << "0.00000";
  // EURJPY gets no quote in this test, so there is no bid to start from. The step starts from 1
  // and adds 0.001, the step for three digits.
  QTest::newRow("no tick: from 1") << "EURJPY"
                                   << "" << 1 << "1.001";
}

void Mt5OrderTicketTest::priceSteps() {
  QFETCH(QString, symbol);
  QFETCH(QString, field);
  QFETCH(int, direction);
  QFETCH(QString, expected);
  TicketHarness h;
  // EURJPY is left out on purpose: its row needs a symbol that has no quote.
  test::await(h.fx.socket->subscribePrices({"EURUSD", "USDJPY", "XAUUSD"}));
  h.tick("EURUSD", 1.08512, 1.08526);
  h.tick("USDJPY", 150.123, 150.135);
  h.tick("XAUUSD", 2031.45, 2031.85);
  auto ticket = h.ticket(symbol);
  // The price, the stop loss and the take profit have to step alike, each starting from the same
  // text, so one table serves all three.
  for (Mt5TicketField f : {Mt5TicketField::price, Mt5TicketField::stopLoss, Mt5TicketField::takeProfit}) {
    ticket->setFieldText(f, field);
    // Created after the text is set, so it counts the signals of the step alone: one press, one
    // change.
    QSignalSpy changed(ticket.get(), &Mt5OrderTicketModel::changed);
    ticket->stepPrice(f, direction);
    QCOMPARE(ticket->fieldText(f), expected);
    QCOMPARE(changed.size(), 1);
  }
}

void Mt5OrderTicketTest::fieldsReadLeniently() {
  QCOMPARE(readForexNumber(QStringLiteral("1,0850")), std::optional<double>(1.085));
  QCOMPARE(readForexNumber(QStringLiteral(" 2.5 ")), std::optional<double>(2.5));
  // Reading commas as points turns this text into 1.2.3, which is no number. It is refused whole
  // and not cut down to 1.2.
  QCOMPARE(readForexNumber(QStringLiteral("1,2,3")), std::nullopt);
  QCOMPARE(readForexNumber(QStringLiteral("abc")), std::nullopt);
  QCOMPARE(readForexNumber(QStringLiteral("inf")), std::nullopt);
  QCOMPARE(readForexNumber(QStringLiteral("nan")), std::nullopt);
  QCOMPARE(readForexNumber(QStringLiteral("   ")), std::nullopt);
  // For 5 and 4 digits the step is ten units of the last digit, 0.0001 and 0.001. For 3 and 2
  // digits it is one unit, 0.001 and 0.01.
  QCOMPARE(forexPipFor(5), 0.0001);
  QCOMPARE(forexPipFor(4), 0.001);
  QCOMPARE(forexPipFor(3), 0.001);
  QCOMPARE(forexPipFor(2), 0.01);
}

void Mt5OrderTicketTest::liveTicksRecolourBidAndAsk() {
  TicketHarness h;
  OpenTicket open(h, QStringLiteral("EURUSD"));
  QVERIFY(open.sheet);
  Mt5PriceText* bid = open.sheet->bidText();
  Mt5PriceText* ask = open.sheet->askText();
  // Before any change: the bid red, the ask blue.
  QCOMPARE(bid->color(), kDownRed);
  QCOMPARE(ask->color(), kUpBlue);

  // pushPrice sends through the scripted server and reports whether the quote came through, so its
  // result is checked; the frame afterwards is what brings the quote to the widgets.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08512, 1.08526));
  h.frame();
  QCOMPARE(bid->price(), std::optional<double>(1.08512));
  QCOMPARE(ask->price(), std::optional<double>(1.08526));
  // The price text is cut into parts of different size. In 1.08512 the large part is 51, the third
  // and fourth decimals. A first quote is no move, so the bid keeps its starting red.
  QCOMPARE(bid->cut().large, QStringLiteral("51"));
  QCOMPARE(bid->color(), kDownRed);

  // The bid rises, the ask falls.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08515, 1.08521));
  h.frame();
  QCOMPARE(bid->price(), std::optional<double>(1.08515));
  QCOMPARE(bid->color(), kUpBlue);
  QCOMPARE(ask->color(), kDownRed);

  // An equal price keeps its colour; another symbol changes nothing.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08515, 1.08530));
  // Both quotes fall into one frame. The ask went from 1.08521 to 1.08530 and turns blue; the bid
  // is 1.08515 again and stays blue from its earlier rise. The gold quote came last, yet the
  // ticket's tick is still the EURUSD one.
  QVERIFY(h.fx.pushPrice("XAUUSD", 2031.45, 2031.85));
  h.frame();
  QCOMPARE(bid->color(), kUpBlue);
  QCOMPARE(ask->color(), kUpBlue);
  QCOMPARE(open.sheet->model()->tick()->symbol, QStringLiteral("EURUSD"));

  // Now the other way round: the bid falls from 1.08515 to 1.08501 and turns red, while the ask
  // repeats 1.08530 and keeps its blue.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08501, 1.08530));
  h.frame();
  QCOMPARE(bid->color(), kDownRed);
  QCOMPARE(ask->color(), kUpBlue);
  QCOMPARE(h.orders().size(), 0);
  // Closes the sheet while its window and the harness whose services it uses still exist. The
  // other tests that leave a ticket open end in the same way.
  BottomSheet::containing(open.sheet)->dismiss();
}

void Mt5OrderTicketTest::modeChangeFillsAnEmptyPrice() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  h.tick("EURUSD", 1.08512, 1.08526);
  OpenTicket open(h, QStringLiteral("EURUSD"));
  Mt5OrderTicketModel* ticket = open.sheet->model();
  QLineEdit* price = open.sheet->fieldEdit(Mt5TicketField::price);
  QVERIFY(!open.sheet->fieldRow(Mt5TicketField::price)->isVisible());
  // In market mode the side is chosen by the button pressed. In a pending mode the type already
  // names the side, so a single PLACE button takes the place of both.
  QVERIFY(open.sheet->sellButton()->isVisible() && open.sheet->buyButton()->isVisible());
  QVERIFY(!open.sheet->placeButton()->isVisible());

  // The menu lists the five modes in order.
  QStringList labels;
  // The tests pick a type by its index in this list and convert Mt5ExecMode values to such an
  // index, so a new order here would change what they select.
  for (int i = 0; i < open.sheet->modeMenu()->count(); ++i) labels << open.sheet->modeMenu()->itemText(i);
  QCOMPARE(labels, QStringList({"Market Execution", "Buy Limit", "Sell Limit", "Buy Stop", "Sell Stop"}));

  // Market Execution → Buy Limit: the empty price takes the ask shown.
  emit open.sheet->modeMenu()->activated(1);
  // QComboBox emits activated() when a user picks an entry and not when code sets the index, so
  // the test emits it itself to go the way of a real choice.
  QCOMPARE(ticket->mode(), Mt5ExecMode::buyLimit);
  QCOMPARE(price->text(), QStringLiteral("1.08526"));
  QVERIFY(open.sheet->fieldRow(Mt5TicketField::price)->isVisible());
  QVERIFY(open.sheet->placeButton()->isVisible());
  QVERIFY(!open.sheet->buyButton()->isVisible());
  QCOMPARE(static_cast<QAbstractButton*>(open.sheet->placeButton())->text(), QStringLiteral("PLACE"));
  // The sheet grows with the price row: "PLACE" is on screen without scrolling.
  QVERIFY(test::waitUntil([&] {
    // Takes the bottom edge of the button in window coordinates and compares it with the window's
    // height. It is polled because the sheet takes its new height a little after the mode has
    // changed.
    QWidget* place = open.sheet->placeButton();
    return place->mapTo(open.window.get(), QPoint(0, place->height())).y() <= open.window->height();
  }));

  // On to Sell Stop: a typed price stays.
  test::type(price, QStringLiteral("1.0840"));
  QCOMPARE(ticket->fieldText(Mt5TicketField::price), QStringLiteral("1.0840"));
  // Index 4 is Sell Stop. The text 1.0840 is also kept as typed and not rewritten with five
  // digits.
  emit open.sheet->modeMenu()->activated(4);
  QCOMPARE(price->text(), QStringLiteral("1.0840"));

  // Blanks count as empty: a sell mode takes the bid.
  test::type(price, QStringLiteral("   "));
  // Index 2 is Sell Limit. The price shown for a sell is the bid, 1.08512, where the buy mode
  // above took the ask, 1.08526.
  emit open.sheet->modeMenu()->activated(2);
  QCOMPARE(price->text(), QStringLiteral("1.08512"));

  // Back to market and on to a pending mode with nothing shown: the field stays empty.
  emit open.sheet->modeMenu()->activated(0);
  QVERIFY(!open.sheet->fieldRow(Mt5TicketField::price)->isVisible());
  BottomSheet::containing(open.sheet)->dismiss();
  // EURJPY has had no quote, so there is neither a bid nor an ask to fill in. The model is used
  // without a sheet, since only the text of the field matters.
  auto noTick = h.ticket(QStringLiteral("EURJPY"));
  noTick->selectMode(Mt5ExecMode::buyStop);
  QCOMPARE(noTick->fieldText(Mt5TicketField::price), QString());
}

void Mt5OrderTicketTest::noAccountSendsNothing() {
  // This harness is never started, so the session has no account, which TicketHarness would have
  // given it.
  ForexSessionHarness fx;
  fx.server.on("POST", kOrderPath, backend::Reply::json(Json{{"data", Json::object()}}));
  QVERIFY(!fx.s().activeAccount());
  Mt5OrderTicketModel ticket({.session = std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}),
                              .socket = fx.socket,
                              .service = fx.service,
                              .clock = &fx.clock},
                             QStringLiteral("EURUSD"));
  QCOMPARE(ticket.freeMargin(), 0.0);
  QSignalSpy notices(&ticket, &Mt5OrderTicketModel::notice);
  test::await(ticket.submit(QStringLiteral("BUY")));
  QCOMPARE(notices.size(), 1);
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>().message, QStringLiteral("Select an active trading account"));
  // Gives a request sent by mistake the time to arrive. A count of 0 taken right after the submit
  // could miss it.
  fx.settle();
  QCOMPARE(fx.server.countTo(kOrderPath), 0);
}

// The rows named "X before Y" break two rules at once and expect the message of the one checked
// first. Together they fix the order of the checks: symbol enabled, market open, fresh quote,
// valid price, enough margin. Changing that order in the model makes these rows fail.
void Mt5OrderTicketTest::refusalsSendNothing_data() {
  QTest::addColumn<bool>("weekend");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("price");
  QTest::addColumn<bool>("tick");
  QTest::addColumn<qint64>("tickAgeMs");
  // 40 presses give 0.01 + 40 x 0.5 = 20.01 lots. At the ask of 1.08526 and 1:100 that needs 21
  // 716.05, far above the balance of 10 250, so the margin check would refuse the order if it were
  // reached.
  QTest::addColumn<int>("lotSteps");  // presses of "+0.5"
  QTest::addColumn<QString>("reason");
  const int market = int(Mt5ExecMode::market);
  const int buyLimit = int(Mt5ExecMode::buyLimit);
  QTest::newRow("symbol not enabled") << false << "GBPUSD" << market << "" << false << 0LL << 0
                                      << "Symbol is not enabled for this account";
  QTest::newRow("closed market before a missing quote")
      << true << "EURUSD" << market << "" << false << 0LL << 0 << "Market is closed";
  QTest::newRow("missing quote before a missing price")
      << false << "EURUSD" << buyLimit << "" << false << 0LL << 0 << "Waiting for a fresh bid/ask quote";
  // The quote is 31 s old when the order is made, which is past the limit for a fresh one. It gets
  // the same message as no quote at all.
  QTest::newRow("stale quote before too little margin")
      << false << "EURUSD" << market << "" << true << 31'000LL << 40 << "Waiting for a fresh bid/ask quote";
  QTest::newRow("empty price") << false << "EURUSD" << buyLimit << "" << true << 0LL << 0
                               << "Enter a valid order price";
  QTest::newRow("letters for a price") << false << "EURUSD" << buyLimit << "abc" << true << 0LL << 0
                                       << "Enter a valid order price";
  QTest::newRow("zero price before too little margin")
      << false << "EURUSD" << buyLimit << "0" << true << 0LL << 40 << "Enter a valid order price";
  QTest::newRow("too little margin") << false << "EURUSD" << market << "" << true << 0LL << 40
                                     << "Insufficient free margin";
}

void Mt5OrderTicketTest::refusalsSendNothing() {
  QFETCH(bool, weekend);
  QFETCH(QString, symbol);
  QFETCH(int, mode);
  QFETCH(QString, price);
  QFETCH(bool, tick);
  QFETCH(qint64, tickAgeMs);
  QFETCH(int, lotSteps);
  QFETCH(QString, reason);
  TicketHarness h(weekend);
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  if (tick) h.tick("EURUSD", 1.08512, 1.08526);
  // Moved after the quote came in, so that the quote ages by this time. The rows with 0 leave it
  // fresh.
  h.fx.clock.advance(tickAgeMs);
  auto ticket = h.ticket(symbol);
  QVERIFY(!ticket->isBusy());
  for (int i = 0; i < lotSteps; ++i) ticket->stepLots(0.5);
  // The mode is chosen before the text is set: choosing a pending mode fills an empty price from
  // the quote, and the row's text, which may be empty, has to replace that.
  if (mode != int(Mt5ExecMode::market)) {
    ticket->selectMode(Mt5ExecMode(mode));
    ticket->setFieldText(Mt5TicketField::price, price);
  }
  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  QSignalSpy closes(ticket.get(), &Mt5OrderTicketModel::closeRequested);
  // A market order takes its side from the button pressed, here BUY. For a pending order the side
  // comes from the chosen mode, as it does with the PLACE button.
  test::await(ticket->submit(mode == int(Mt5ExecMode::market) ? QStringLiteral("BUY") : ticket->modeInfo().side));
  QCOMPARE(notices.size(), 1);
  // The whole notice is compared, so a refusal made by the ticket itself must not be marked as a
  // failure and must not offer a retry or an account choice.
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>(), (Mt5TicketNotice{.message = reason, .failure = false}));
  QCOMPARE(closes.size(), 0);
  h.fx.settle();
  QCOMPARE(h.orders().size(), 0);
}

// The chosen account is gone from the accounts the server lists: the ticket says so in
// the trade book's words and offers the account choice; nothing is sent.
void Mt5OrderTicketTest::accountNoLongerAvailableOffersTheAccountChoice() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  auto ticket = h.ticket();
  // Waits until the reads begun at the start are done. One still on its way could bring back the
  // old list of accounts after the change below.
  QVERIFY(test::waitUntil([&] { return h.fx.client->requestsInFlight() == 0; }));
  h.fx.settle();
  // Both changes are needed for a removed account: its own reads are answered "not found" and the
  // list no longer contains it. An account that is still listed gets another message and a retry
  // instead.
  h.fx.unknownAccounts.insert(test::kLiveId);
  h.fx.accounts.erase(1);  // the LIVE account
  h.fx.s().retryAccount();
  QVERIFY(test::waitUntil([&] { return h.fx.s().accountStanding() == ForexAccountStanding::removed; }));
  // The order to the DEMO account further down relies on this quote too; without a fresh one it
  // would be refused.
  h.tick("EURUSD", 1.08512, 1.08526);
  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(notices.size(), 1);
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>(),
           (Mt5TicketNotice{.message = QStringLiteral("This account is no longer available. Choose an account."),
                            .failure = true,
                            .offersAccountChoice = true}));
  h.fx.settle();
  QCOMPARE(h.orders().size(), 0);

  // Once the trader chose the DEMO account, the order goes to it.
  h.fx.s().selectAccountById(test::kDemoId);
  // The choice starts reading the tickets of the other account, so the order waits until they are
  // loaded and nothing is on its way.
  QVERIFY(test::waitUntil([&] { return h.fx.s().ticketsLoaded() && h.fx.client->requestsInFlight() == 0; }));
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(h.orders().size(), 1);
  QCOMPARE(textOf(h.orders()[0], "accountId"), test::kDemoId);
}

void Mt5OrderTicketTest::buyByMarketSendsOneOrderAndCloses() {
  TicketHarness h;
  OpenTicket open(h, QStringLiteral("EURUSD"));
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
  h.frame();
  // Counted before the press, so that the check below can tell the read caused by the order from
  // those made at the start.
  const int refreshes = h.fx.countFor(test::kPositionsPath, test::kLiveId);
  clickOn(open.sheet->buyButton());
  // Only the window is asked from here on, because the sheet that `open.sheet` points to has
  // closed.
  QVERIFY(test::waitUntil([&] { return !open.isOpen(); }));
  test::await(std::move(*open.closed));

  // One order with exactly these keys.
  QCOMPARE(h.orders().size(), 1);
  const Json body = h.orders()[0];
  // The keys of a plain market order. Neither a price nor a stop loss or take profit is sent, not
  // even as null, when the fields are empty.
  QCOMPARE(keysOf(body), QStringList({"idempotencyKey", "accountId", "symbol", "side", "lots", "type"}));
  QCOMPARE(textOf(body, "accountId"), QStringLiteral("live-1"));
  QCOMPARE(textOf(body, "symbol"), QStringLiteral("EURUSD"));
  QCOMPARE(textOf(body, "side"), QStringLiteral("BUY"));
  QCOMPARE(textOf(body, "type"), QStringLiteral("MARKET"));
  QCOMPARE(body["lots"].get<double>(), 0.01);
  QVERIFY(!body["idempotencyKey"].get<std::string>().empty());

  // The position shows at once under the answer's id, then the tickets are fetched again.
  const auto ids = test::idsOf(h.fx.s().openPositions());
  QVERIFY2(ids.contains("p-77"), qPrintable(ids.join(',')));
  QVERIFY(h.fx.waitForRequests(test::kPositionsPath, h.fx.server.countTo(test::kPositionsPath)));
  QVERIFY(test::waitUntil([&] { return h.fx.countFor(test::kPositionsPath, test::kLiveId) > refreshes; }));
  h.fx.settle();
  // Still there after the refresh, because the harness put the position into the list the server
  // returns. If the session showed it but the server did not list it, it would be gone here.
  QVERIFY(test::idsOf(h.fx.s().openPositions()).contains("p-77"));
  // No message for a placed order.
  QCOMPARE(open.snack(), std::nullopt);
}

void Mt5OrderTicketTest::buyLimitSendsPriceAndTakeProfit() {
  TicketHarness h;
  OpenTicket open(h, QStringLiteral("EURUSD"));
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
  h.frame();
  emit open.sheet->modeMenu()->activated(int(Mt5ExecMode::buyLimit));
  test::type(open.sheet->fieldEdit(Mt5TicketField::price), QStringLiteral("1,0850"));
  test::type(open.sheet->fieldEdit(Mt5TicketField::takeProfit), QStringLiteral("1.0950"));
  // The lots start at the market minimum, so the result is 0.01 + 0.1 = 0.11. The press goes
  // through the button and thus also checks that the fifth one is wired to this step.
  clickOn(open.sheet->lotSteps()[4]);  // "+0.1"
  QCOMPARE(open.sheet->model()->lots(), 0.11);
  clickOn(open.sheet->placeButton());
  QVERIFY(test::waitUntil([&] { return !open.isOpen(); }));

  QCOMPARE(h.orders().size(), 1);
  const Json body = h.orders()[0];
  // The take profit is added because it was typed; the stop loss was left empty and its key is
  // absent.
  QCOMPARE(keysOf(body),
           QStringList({"idempotencyKey", "accountId", "symbol", "side", "lots", "type", "price", "takeProfitPrice"}));
  QCOMPARE(textOf(body, "type"), QStringLiteral("LIMIT"));
  QCOMPARE(textOf(body, "side"), QStringLiteral("BUY"));
  QCOMPARE(body["price"].get<double>(), 1.085);
  QCOMPARE(body["takeProfitPrice"].get<double>(), 1.095);
  QCOMPARE(body["lots"].get<double>(), 0.11);

  // The pending order shows at once, open, and stays after the refresh.
  const auto hasOrder = [&] {
    // Compares the price as well as the id: the typed text 1,0850 has to reach the list as 1.085.
    // The status is compared without regard to case.
    for (const ForexOrder& o : h.fx.s().pendingOrders()) {
      if (o.id == "o-55" && o.status.toUpper() == "OPEN" && o.price == std::optional<double>(1.085)) return true;
    }
    return false;
  };
  QVERIFY(hasOrder());
  // At least two reads of the orders: one from the start and one caused by the new order. The
  // second check of the list then sees the server's version of the order.
  QVERIFY(test::waitUntil([&] { return h.fx.countFor(test::kOrdersPath, test::kLiveId) >= 2; }));
  h.fx.settle();
  QVERIFY(hasOrder());
}

void Mt5OrderTicketTest::levelsNotAboveZeroAreAbsent() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  h.tick("EURUSD", 1.08601, 1.08614);
  auto ticket = h.ticket();
  // "0" and "-5" are both numbers, so the fields can be read, but neither is a possible price. The
  // order goes out without them and is not refused, unlike a pending order with the price 0.
  ticket->setFieldText(Mt5TicketField::stopLoss, QStringLiteral("0"));
  ticket->setFieldText(Mt5TicketField::takeProfit, QStringLiteral("-5"));
  QSignalSpy closes(ticket.get(), &Mt5OrderTicketModel::closeRequested);
  test::await(ticket->submit(QStringLiteral("SELL")));
  QCOMPARE(closes.size(), 1);
  // value(0) gives a default Json when no order was sent, where an index would be out of range.
  // The two checks for absent keys could pass on that, so the check of the side is what proves
  // that an order arrived.
  const Json body = h.orders().value(0);
  QVERIFY(!body.contains("stopLossPrice"));
  QVERIFY(!body.contains("takeProfitPrice"));
  QCOMPARE(textOf(body, "side"), QStringLiteral("SELL"));
  const ForexPosition* entered = nullptr;
  for (const ForexPosition& p : h.fx.s().openPositions()) {
    if (p.id == "p-77") entered = &p;
  }
  QVERIFY(entered);
  // The position entered by the session itself must not show the dropped levels either, which is
  // why the check does not stop at the request body.
  QCOMPARE(entered->stopLossPrice, std::nullopt);
  QCOMPARE(entered->takeProfitPrice, std::nullopt);
  QCOMPARE(entered->side, QStringLiteral("SELL"));
}

void Mt5OrderTicketTest::failureKeepsTheSheetAndFreesTheGate() {
  TicketHarness h;
  h.orderReply = [](const backend::RecordedRequest&) {
    // The delay of 150 ms keeps the order on its way long enough to look at the disabled buttons
    // and to try a second one.
    return backend::Reply::json(Json{{"message", "Exception: Order rejected: Not enough money"}}, 400).after(150);
  };
  OpenTicket open(h, QStringLiteral("EURUSD"));
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
  h.frame();
  test::type(open.sheet->fieldEdit(Mt5TicketField::stopLoss), QStringLiteral("1.0800"));

  // While the order runs, the buttons are off and a second submit sends nothing.
  clickOn(open.sheet->sellButton());
  // Read directly after the click with no wait in between, so the ticket has to be busy before
  // control returns to the event loop. Otherwise a fast double click could send two orders.
  QVERIFY(open.sheet->model()->isBusy());
  QVERIFY(!open.sheet->sellButton()->isEnabled());
  QVERIFY(!open.sheet->buyButton()->isEnabled());
  // Goes past the disabled button and straight to the model, which has to turn down a second
  // submit on its own. The await returns without an order sent, as the count of 1 below shows.
  test::await(open.sheet->model()->submit(QStringLiteral("BUY")));
  clickOn(open.sheet->buyButton());

  QVERIFY(test::waitUntil([&] { return open.snack().has_value(); }));
  // The server said "Exception: Order rejected: Not enough money"; both leading parts are taken
  // off before the trader sees the text.
  QCOMPARE(open.snack(), std::optional<QString>("Not enough money"));
  QCOMPARE(SnackBarHost::of(open.window.get())->currentView()->background(), kDownRed);
  QCOMPARE(h.orders().size(), 1);
  QCOMPARE(h.orders()[0]["stopLossPrice"].get<double>(), 1.08);
  // The sheet stays with its inputs; the gate is free again.
  QVERIFY(open.isOpen());
  QCOMPARE(open.sheet->fieldEdit(Mt5TicketField::stopLoss)->text(), QStringLiteral("1.0800"));
  QVERIFY(!open.sheet->model()->isBusy());
  QVERIFY(open.sheet->sellButton()->isEnabled());
  QVERIFY(open.sheet->buyButton()->isEnabled());
  // The two ids are the positions the harness starts with. A refused order must not leave an entry
  // of its own among them.
  QCOMPARE(test::idsOf(h.fx.s().openPositions()), QStringList({"7f3a91", "7f3a92"}));

  QCOMPARE(Mt5OrderTicketModel::failureText("Exception: Order rejected: Not enough money"),
           QStringLiteral("Not enough money"));
  QCOMPARE(Mt5OrderTicketModel::failureText(" Market closed "), QStringLiteral("Market closed"));
  BottomSheet::containing(open.sheet)->dismiss();
}

void Mt5OrderTicketTest::noAnswerSaysTheOrderIsBeingChecked() {
  // The backend takes the order and the connection drops before its answer.
  TicketHarness h;
  h.orderReply = [&h](const backend::RecordedRequest& r) {
    // Called for what it stores, and its answer is thrown away. The position then exists on the
    // server although the client hears nothing.
    h.accept(r.json());
    return backend::Reply::dropConnection();
  };
  OpenTicket open(h, QStringLiteral("EURUSD"));
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
  h.frame();
  clickOn(open.sheet->buyButton());

  QVERIFY(test::waitUntil([&] { return open.snack().has_value(); }));
  QCOMPARE(open.snack(), std::optional<QString>(ForexTrading::kCheckingText));
  // Without an answer the order may have gone through or not, so the message must not look like a
  // refusal, which has a red background.
  QVERIFY(SnackBarHost::of(open.window.get())->currentView()->background() != kDownRed);
  QVERIFY(open.isOpen());
  // The check shows the position the backend opened.
  QVERIFY(test::waitUntil([&] { return test::idsOf(h.fx.s().openPositions()).contains(u"p-77"); }));
  BottomSheet::containing(open.sheet)->dismiss();
}

void Mt5OrderTicketTest::lateRefusalIsSaidOnThePressAfter() {
  // The backend refuses the order, but its refusal comes after the client gave up
  // waiting; it answers a key it has seen with its first answer. The trader presses
  // BUY again 30 s later, and once more.
  TicketHarness h;
  // The first answer is held back for 1,500 ms, far beyond the 300 set here, so the client gives
  // up while the server already has its refusal.
  h.fx.client->setDefaultTimeouts(5'000, 300);
  int answered = 0;  // requests with a key the backend had not seen
  // The wrapper calls the inner function only for a key it has not seen, so `answered` counts
  // different orders and not requests. Three presses make three requests but just two orders.
  h.orderReply = backend::idempotentRoute([&](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"message", "Not enough money"}}, 400).after(++answered == 1 ? 1'500 : 0);
  });
  OpenTicket open(h, QStringLiteral("EURUSD"));
  // Sends a fresh quote, slightly higher each time, since 30 s pass between the presses, and then
  // waits until the server has n requests in all and the ticket is free again. A failed QVERIFY in
  // here returns from the lambda alone, and the test goes on with the next line.
  const auto press = [&](int n) {
    QVERIFY(h.fx.pushPrice("EURUSD", 1.08601 + n * 0.00001, 1.08614 + n * 0.00001));
    h.frame();
    clickOn(open.sheet->buyButton());
    QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(kOrderPath) == n && !open.sheet->model()->isBusy(); }));
  };
  press(1);
  QVERIFY(test::waitUntil([&] { return open.snack() == ForexTrading::kCheckingText; }));

  h.fx.clock.advance(30'000);
  // This press repeats the key of the first send, so the server answers with the refusal it had
  // kept and `answered` stays at 1. With a new key it would count 2, and an order of unknown
  // outcome could be placed twice.
  press(2);
  QVERIFY2(test::waitUntil([&] { return open.snack().value_or(QString()).contains(u"Not enough money"); }),
           qPrintable(open.snack().value_or(QString())));
  QCOMPARE(answered, 1);  // the first send's refusal, said now

  // The next press is a new order, told by its own answer.
  h.fx.clock.advance(30'000);
  press(3);
  // The outcome of the first order is known by now, so the third press carries a new key, and the
  // server deals with it as a second order.
  QCOMPARE(answered, 2);
  QVERIFY(open.snack().value_or(QString()).contains(u"Not enough money"));
  QVERIFY(open.isOpen());
  QCOMPARE(test::idsOf(h.fx.s().openPositions()), QStringList({"7f3a91", "7f3a92"}));
  BottomSheet::containing(open.sheet)->dismiss();
}

void Mt5OrderTicketTest::answersAfterClosingAreIgnored() {
  TicketHarness h;
  h.orderReply = [&h](const backend::RecordedRequest& r) {
    // One harness serves both rounds: the sell is refused and the buy accepted, so neither a late
    // error nor a late success may touch the closed ticket.
    const bool fail = textOf(r.json(), "side") == "SELL";
    return (fail ? backend::Reply::json(Json{{"message", "Order rejected: Not enough money"}}, 400)
                 : h.accept(r.json()))
        .after(150);
  };
  for (const QString& side : {QStringLiteral("SELL"), QStringLiteral("BUY")}) {
    OpenTicket open(h, QStringLiteral("EURUSD"));
    // Only the first round pushes a quote. The second ticket starts with the one the socket still
    // holds, which is fresh because the clock has moved by no more than a few frames.
    if (side == "SELL") QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
    h.frame();
    clickOn(side == "SELL" ? open.sheet->sellButton() : open.sheet->buyButton());
    // Makes sure that the order is under way before the ticket is closed; otherwise the test would
    // say nothing about late answers.
    QVERIFY(open.sheet->model()->isBusy());
    // The trader closes the ticket while the order is on its way.
    BottomSheet::containing(open.sheet)->dismiss();
    test::await(std::move(*open.closed));
    QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(kOrderPath) == (side == "SELL" ? 1 : 2); }));
    // Longer than the 150 ms the answer is held back, so it has arrived by the time the check
    // finds no message.
    QTest::qWait(250);
    QCOMPARE(open.snack(), std::nullopt);
  }
  // The order the backend took shows with the next ticket refresh.
  test::await(h.fx.s().refreshTickets());
  QVERIFY(test::idsOf(h.fx.s().openPositions()).contains("p-77"));
}

void Mt5OrderTicketTest::marginLineUsesAskSellChecksBid() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  // A wide quote: 9.01 lots need 9 010.00 at the bid and 10 812.00 at the ask.
  h.tick("EURUSD", 1.0, 1.2);
  auto ticket = h.ticket();
  // 18 presses of 0.5 on top of the starting 0.01 give 9.01 lots. The margin is lots x 100 000 x
  // price / 100, so 9.01 lots need 9 010 at 1.0 and 10 812 at 1.2.
  for (int i = 0; i < 18; ++i) ticket->stepLots(0.5);
  QCOMPARE(ticket->lots(), 9.01);
  QCOMPARE(ticket->requiredMargin("BUY"), std::optional(10812.0));
  QCOMPARE(ticket->requiredMargin("SELL"), std::optional(9010.0));
  // Free margin: the balance and the floating profit at these prices
  // (EURUSD 0.1 lots bought at 1.0845: -845.00; the XAUUSD sell: -37.25).
  QCOMPARE(ticket->freeMargin(), 10250 - 845.0 - 37.25);
  // The line shows the need at the ask, the larger of the two, before the free margin: 10 250 -
  // 845 - 37.25 = 9 367.75.
  QCOMPARE(ticket->marginText(), formatMt5Money(10812) + " / " + formatMt5Money(9367.75));

  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  // The free margin of 9 367.75 lies between the two needs. The buy needs 10 812 and is refused;
  // the sell needs 9 010 and passes, with the same lots and the same quote.
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(notices.size(), 1);
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>().message, QStringLiteral("Insufficient free margin"));
  QCOMPARE(h.orders().size(), 0);
  test::await(ticket->submit(QStringLiteral("SELL")));
  // Still the one notice of the refused buy, so the accepted sell has added none.
  QCOMPARE(notices.size(), 1);
  QCOMPARE(h.orders().size(), 1);
  QCOMPARE(textOf(h.orders()[0], "side"), QStringLiteral("SELL"));
}

void Mt5OrderTicketTest::cryptoMarginCountsCoins() {
  // The BTCUSD market is listed without a contract size.
  TicketHarness h;
  // Checks that the fixture still lists the market this way, since the test depends on it. Counted
  // with 100 000 units a lot as for the currency pairs, 0.01 lots would need 600 000 instead of 6
  // and the order would be refused.
  QVERIFY(!h.fx.s().marketFor(QStringLiteral("BTCUSD"))->contractSize.has_value());
  test::await(h.fx.socket->subscribePrices({"BTCUSD"}));
  h.tick("BTCUSD", 59990, 60000);
  auto ticket = h.ticket(QStringLiteral("BTCUSD"));
  QCOMPARE(ticket->lots(), 0.01);
  // 0.01 coin at 60,000 with leverage 100: 6.00.
  QCOMPARE(ticket->requiredMargin("BUY"), std::optional(6.0));
  // Takes the part before the separator, the margin needed, so the test does not depend on the
  // free margin.
  QCOMPARE(ticket->marginText().section(QStringLiteral(" / "), 0, 0), formatMt5Money(6));
  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  test::await(ticket->submit(QStringLiteral("BUY")));
  // Other notices would be let through here; the point is that the margin check does not stop the
  // order, and the count below shows that it was sent.
  for (const QList<QVariant>& n : notices) {
    QVERIFY2(n[0].value<Mt5TicketNotice>().message != u"Insufficient free margin", qPrintable(ticket->marginText()));
  }
  QCOMPARE(h.orders().size(), 1);
  QCOMPARE(textOf(h.orders()[0], "symbol"), QStringLiteral("BTCUSD"));
}

// A 1-lot BUY at 1:100 needs its value in the account's dollars: the quote
// currency's amount at the rate the live profit converts with (GBPUSD direct,
// USDCHF inverted). The ticket shows that figure and checks the free margin
// against it; without a rate it says the margin is not known and leaves the
// order to the server.
void Mt5OrderTicketTest::marginIsInTheAccountsCurrency_data() {
  // The balance is also the free margin here, so `refused` follows from comparing the two figures:
  // 1 086.13 on 1 500 passes and 1 087.27 on 1 000 does not.
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("balance");
  QTest::addColumn<QString>("unquoted");  // a dollar pair left without a quote
  QTest::addColumn<QString>("margin");
  QTest::addColumn<bool>("refused");
  QTest::newRow("EURAUD on 1 500") << "EURAUD" << 1500.0 << ""
                                   << "1 086.13" << false;
  QTest::newRow("GBPCHF on 1 500") << "GBPCHF" << 1500.0 << ""
                                   << "1 273.09" << false;
  QTest::newRow("EURGBP on 1 000") << "EURGBP" << 1000.0 << ""
                                   << "1 087.27" << true;
  QTest::newRow("EURCHF on 1 000") << "EURCHF" << 1000.0 << ""
                                   << "1 090.47" << true;
  QTest::newRow("GBPCHF on 1 000") << "GBPCHF" << 1000.0 << ""
                                   << "1 273.09" << true;
  QTest::newRow("EURUSD keeps its figure") << "EURUSD" << 1000.0 << ""
                                           << "1 086.27" << true;
  // One lot is 100 000 dollars, so at 1:100 the margin is 1 000 whatever the price of the pair. It
  // equals the balance and passes: the order is refused only when it needs more than there is.
  QTest::newRow("USDCHF keeps its figure") << "USDCHF" << 1000.0 << ""
                                           << "1 000.00" << false;
  QTest::newRow("EURJPY keeps its figure") << "EURJPY" << 1000.0 << ""
                                           << "1 066.67" << true;
  // Without a GBPUSD quote the pounds cannot be turned into dollars. The line shows a dash in
  // place of the figure, and the margin check lets the order go to the server.
  QTest::newRow("EURGBP without GBPUSD") << "EURGBP" << 1000.0 << "GBPUSD"
                                         << "\u2013" << false;
  QTest::newRow("EURJPY without USDJPY") << "EURJPY" << 1000.0 << "USDJPY"
                                         << "\u2013" << false;
}

void Mt5OrderTicketTest::marginIsInTheAccountsCurrency() {
  QFETCH(QString, symbol);
  QFETCH(double, balance);
  QFETCH(QString, unquoted);
  QFETCH(QString, margin);
  QFETCH(bool, refused);
  ForexSessionHarness fx;
  test::startCrossTerminal(fx, balance);
  fx.server.on("POST", kOrderPath,
               backend::Reply::json(Json{{"data", Json{{"positionId", "p-90"}, {"entryPrice", 1.0}}}}));
  // Sends the quotes of the fixture's pairs except the one named by `unquoted`; an empty name
  // leaves none out.
  QVERIFY(test::pushCrossQuotes(fx, unquoted));
  fx.clock.advance(FrameCoalescer::kFrameMs);
  Mt5OrderTicketModel ticket({.session = std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}),
                              .socket = fx.socket,
                              .service = fx.service,
                              .clock = &fx.clock},
                             symbol);
  QCOMPARE(ticket.lots(), 0.01);
  // 0.01 + 0.5 + 0.5 - 0.01 makes exactly one lot, which keeps the expected margins easy to work
  // out.
  for (int i = 0; i < 2; ++i) ticket.stepLots(0.5);
  ticket.stepLots(-0.01);
  QCOMPARE(ticket.lots(), 1.0);
  QCOMPARE(ticket.marginText(), margin + QStringLiteral(" / ") + formatMt5Money(balance));

  QSignalSpy notices(&ticket, &Mt5OrderTicketModel::notice);
  test::await(ticket.submit(QStringLiteral("BUY")));
  fx.settle();
  if (refused) {
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0][0].value<Mt5TicketNotice>().message, QStringLiteral("Insufficient free margin"));
    QCOMPARE(fx.server.countTo(kOrderPath), 0);
  } else {
    for (const QList<QVariant>& n : notices) {
      QVERIFY2(n[0].value<Mt5TicketNotice>().message != u"Insufficient free margin", qPrintable(ticket.marginText()));
    }
    // Counted after settle() and expected to be exactly one, also in the rows where the margin is
    // not known.
    QCOMPARE(fx.server.countTo(kOrderPath), 1);
    QCOMPARE(textOf(fx.server.requestsTo(kOrderPath)[0].json(), "symbol"), symbol);
  }
}

void Mt5OrderTicketTest::pickerClearsFieldsAndSelectsTheSymbol() {
  TicketHarness h;
  // Set in another order than the picker shows: USDJPY is first here and second in the list, so
  // rows[1] below is USDJPY.
  h.fx.s().setWatchlist({"USDJPY", "EURUSD", "XAUUSD"});
  OpenTicket open(h, QStringLiteral("EURUSD"));
  Mt5OrderTicketModel* ticket = open.sheet->model();
  // A pending mode is chosen first, so that the price field is shown and the test can see that the
  // mode outlives the change of symbol.
  ticket->selectMode(Mt5ExecMode::sellStop);
  for (auto f : {Mt5TicketField::price, Mt5TicketField::stopLoss, Mt5TicketField::takeProfit}) {
    test::type(open.sheet->fieldEdit(f), QStringLiteral("1.2"));
  }

  // The picker lists the quotes shown.
  clickOn(open.sheet->header());
  QList<QWidget*> rows;
  // The rows are searched anew on each try, because the picker needs a moment to open; the list
  // filled by the last try is used below.
  QVERIFY(test::waitUntil([&] {
    rows = open.window->findChildren<QWidget*>(QStringLiteral("pickerRow"));
    return rows.size() == 3;
  }));
  QStringList symbols;
  for (QWidget* row : rows) symbols << row->accessibleName();
  QCOMPARE(symbols, QStringList({"EURUSD", "USDJPY", "XAUUSD"}));
  clickOn(rows[1]);
  QVERIFY(test::waitUntil([&] { return ticket->symbol() == "USDJPY"; }));

  // Prices typed for EURUSD make no sense for USDJPY, so all three fields are emptied, in the
  // model and in the widgets. The price stays empty although the mode is still a pending one.
  for (auto f : {Mt5TicketField::price, Mt5TicketField::stopLoss, Mt5TicketField::takeProfit}) {
    QCOMPARE(ticket->fieldText(f), QString());
    QCOMPARE(open.sheet->fieldEdit(f)->text(), QString());
  }
  QCOMPARE(ticket->mode(), Mt5ExecMode::sellStop);
  // The choice goes beyond the ticket and changes the session's active symbol as well.
  QCOMPARE(h.fx.s().activeSymbol(), QStringLiteral("USDJPY"));
  QCOMPARE(ticket->digits(), 3);
  QVERIFY(test::waitUntil([&] { return h.fx.frames().join(' ').contains("USDJPY"); }));

  // Ticks of the new symbol drive the prices; the old one's do not.
  QVERIFY(h.fx.pushPrice("USDJPY", 150.123, 150.135));
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
  h.frame();
  // Both quotes came in the same frame and the EURUSD one was the later, so this fails if the
  // ticket still listened to its first symbol.
  QCOMPARE(open.sheet->bidText()->price(), std::optional<double>(150.123));

  // Dismissing the picker changes nothing; without a watchlist it offers every market.
  h.fx.s().setWatchlist({});
  QCOMPARE(ticket->pickerMarkets().size(), 5);
  clickOn(open.sheet->header());
  QVERIFY(test::waitUntil([&] { return open.sheets().size() == 2; }));
  // Escape goes to the picker, the last sheet in the list, and closes that one alone; the ticket
  // underneath stays with its symbol.
  QTest::keyClick(open.sheets().last(), Qt::Key_Escape);
  QVERIFY(test::waitUntil([&] { return open.sheets().size() == 1; }));
  QCOMPARE(ticket->symbol(), QStringLiteral("USDJPY"));
  BottomSheet::containing(open.sheet)->dismiss();
}

void Mt5OrderTicketTest::orderTypesShowWhole_data() {
  test::addDesktopScreenRows();
}

// The order-type list, opened on each of its types: every type lies whole in the
// list (none scrolled off or cut at an edge, its label within its row), and the
// list lies whole on the screen.
void Mt5OrderTicketTest::orderTypesShowWhole() {
  // The rows give a window size and a theme, shared with other screen tests, so the list is
  // measured in both themes.
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  TicketHarness h;
  OpenTicket open(h, QStringLiteral("EURUSD"), window);
  QComboBox* menu = open.sheet->modeMenu();
  QVERIFY(test::waitUntil([&] { return menu->isVisible(); }));
  QAbstractItemView* list = menu->view();
  for (int mode = 0; mode < menu->count(); ++mode) {
    // The popup can be placed differently for each current type, so it is opened once for each of
    // them and not just for the first.
    emit menu->activated(mode);
    h.frame();
    QTest::qWait(20);  // the sheet takes its new height
    menu->showPopup();
    QVERIFY(test::waitUntil([&] { return list->isVisible(); }));
    QWidget* popup = list->window();
    // The popup is a window of its own, so its place is taken in global coordinates before it is
    // compared with the screen.
    const QRect onScreen(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    QVERIFY2(menu->screen()->geometry().contains(onScreen), qPrintable(menu->itemText(mode)));
    const QRect shown = list->viewport()->rect();
    for (int row = 0; row < menu->count(); ++row) {
      const QString label = menu->itemText(row);
      // visualRect is relative to the viewport. A row scrolled off at the top has a negative top,
      // and one cut off at the foot ends below shown.bottom(), so the next check catches both.
      const QRect item = list->visualRect(menu->model()->index(row, 0));
      const QRect ink = list->fontMetrics().boundingRect(label);
      QVERIFY2(item.top() >= shown.top() && item.bottom() <= shown.bottom(),
               qPrintable(QStringLiteral("\"%1\" at %2..%3 in a list %4 high")
                              .arg(label)
                              .arg(item.top())
                              .arg(item.bottom())
                              .arg(shown.height())));
      // The label is measured in the list's own font. A row can be wider than the viewport, so the
      // smaller of the two widths is what the text has to fit in.
      QVERIFY2(item.height() >= ink.height() && ink.width() < std::min(item.width(), shown.width()),
               qPrintable(QStringLiteral("\"%1\" (%2x%3) in a row of %4x%5")
                              .arg(label)
                              .arg(ink.width())
                              .arg(ink.height())
                              .arg(std::min(item.width(), shown.width()))
                              .arg(item.height())));
    }
    if (mode == menu->count() - 1) {
      // The window with the list over it, as a screen the window fits on shows
      // them: the list starts at the left of the order-type row.
      QImage shot = open.window->grab().toImage();
      QPainter paint(&shot);
      const QPoint row = menu->mapTo(open.window.get(), QPoint(0, 0));
      // The popup is not part of the window's own picture. Its vertical distance from the
      // order-type row, taken in global coordinates, is added to the row's place in the window to
      // paint it where it would appear.
      paint.drawPixmap(QPoint(row.x(), row.y() + onScreen.top() - menu->mapToGlobal(QPoint(0, 0)).y()), popup->grab());
      // The painter has to let go of the image before it is saved.
      paint.end();
      shot.save(test::screensDir() + QLatin1Char('/') +
                test::desktopScreenName(QStringLiteral("mt5_order_ticket_types"), window, dark) +
                QStringLiteral(".png"));
    }
    menu->hidePopup();
    QVERIFY(test::waitUntil([&] { return !list->isVisible(); }));
  }
  BottomSheet::containing(open.sheet)->dismiss();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void Mt5OrderTicketTest::orderTypesOpenWholeOnScreen_data() {
  test::addDesktopScreenRows();
}

// The order-type list as a display shows it: on an X screen of each desktop size
// (a virtual X server), the window filling the screen and then moved down until
// the order-type row sits at the screen's foot. The list is opened with the mouse
// on each type in turn and the next type picked from it, as a trader does. Every
// type lies whole in the list, nothing scrolls (no scroll arrow, no scroll bar),
// and the list lies whole in the screen's available area.
void Mt5OrderTicketTest::orderTypesOpenWholeOnScreen() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  // Screen geometry, popup placement and activation are only meaningful with a real display
  // server, so on other platforms the test is skipped and not passed.
  if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X display");
  QScreen* screen = nullptr;
  // One X screen is expected for each window size in the table; a size without its screen fails
  // with a message that names it.
  for (QScreen* s : QGuiApplication::screens()) {
    if (s->geometry().size() == window) screen = s;
  }
  QVERIFY2(screen, qPrintable(QStringLiteral("no X screen of %1x%2").arg(window.width()).arg(window.height())));
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QRect area = screen->availableGeometry();
  TicketHarness h;

  for (const bool low : {false, true}) {
    // A new ticket for each pass, because the first one ends on the last type while the loop has
    // to begin at Market Execution.
    OpenTicket open(h, QStringLiteral("EURUSD"), area.size(), screen);
    open.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(open.window.get()));
    QComboBox* menu = open.sheet->modeMenu();
    QVERIFY(test::waitUntil([&] { return menu->isVisible(); }));
    QAbstractItemView* list = menu->view();
    const QString place = low ? QStringLiteral("at the screen's foot") : QStringLiteral("filling the screen");
    for (int mode = 0; mode < menu->count(); ++mode) {
      QTest::qWait(20);  // the sheet takes its height for the type shown
      if (low) {
        // The offset brings the foot of the row to 24 px above the bottom of the available area.
        // With a foot at 700 and an area ending at 1079 the window moves down by 355. This is done
        // for each type, since the sheet's height changes with it.
        const int foot = menu->mapToGlobal(QPoint(0, menu->height())).y();
        open.window->move(open.window->pos() + QPoint(0, area.bottom() - 24 - foot));
        // The display server moves a window in its own time, so the click has to wait until the
        // row has arrived.
        QVERIFY(
            test::waitUntil([&] { return menu->mapToGlobal(QPoint(0, menu->height())).y() == area.bottom() - 24; }));
      }
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
      QVERIFY(test::waitUntil([&] { return list->isVisible(); }));
      QTest::qWait(50);  // drawn on the screen
      QWidget* popup = list->window();
      const QString shown = QStringLiteral("%1, %2").arg(menu->itemText(mode), place);
      const QRect onScreen(popup->mapToGlobal(QPoint(0, 0)), popup->size());
      QVERIFY2(popup->screen() == screen && area.contains(onScreen),
               qPrintable(QStringLiteral("%1: the list at %2,%3 %4x%5 leaves the screen's area %6x%7")
                              .arg(shown)
                              .arg(onScreen.x())
                              .arg(onScreen.y())
                              .arg(onScreen.width())
                              .arg(onScreen.height())
                              .arg(area.width())
                              .arg(area.height())));
      const int arrows = test::visibleScrollArrows(popup);
      const QRect viewport = list->viewport()->rect();
      // A scroll bar whose maximum is 0 has nothing to scroll. The arrows are checked as well,
      // because a popup can show them even where the rows themselves seem to fit.
      QVERIFY2(arrows == 0 && list->verticalScrollBar()->maximum() == 0,
               qPrintable(QStringLiteral("%1: the list shows %2 scroll arrow(s) and scrolls %3 step(s) "
                                         "(popup %4 high, rows in %5 px)")
                              .arg(shown)
                              .arg(arrows)
                              .arg(list->verticalScrollBar()->maximum())
                              .arg(onScreen.height())
                              .arg(viewport.height())));
      // The list drops below the order-type row or rises above it: the type chosen
      // stays in sight (the list's edge may join the row's outermost pixel line).
      const QRect control = QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()).adjusted(0, 1, 0, -1);
      // The row is shrunk by one pixel at the top and at the foot for this check, so a list that
      // just touches its edge passes and one that covers the text does not.
      QVERIFY2(!onScreen.intersects(control),
               qPrintable(QStringLiteral("%1: the list lies over the order-type row").arg(shown)));
      for (int row = 0; row < menu->count(); ++row) {
        const QString label = menu->itemText(row);
        const QRect item = list->visualRect(menu->model()->index(row, 0));
        const QRect ink = list->fontMetrics().boundingRect(label);
        QVERIFY2(item.top() >= viewport.top() && item.bottom() <= viewport.bottom() && item.height() >= ink.height(),
                 qPrintable(QStringLiteral("%1: \"%2\" at %3..%4 in rows %5 px high")
                                .arg(shown, label)
                                .arg(item.top())
                                .arg(item.bottom())
                                .arg(viewport.height())));
      }
      if (mode == menu->count() - 1) {
        // The screen itself, as the trader sees it with the list open on the last type.
        screen->grabWindow(0).save(test::screensDir() + QLatin1Char('/') +
                                   test::desktopScreenName(low ? QStringLiteral("mt5_order_ticket_types_screen_foot")
                                                               : QStringLiteral("mt5_order_ticket_types_screen"),
                                                           window, dark) +
                                   QStringLiteral(".png"));
        menu->hidePopup();
      } else {
        // The next type, picked from the list with the keys (a click this soon
        // after the one that opened it would be taken for a double click).
        QTest::keyClick(list, Qt::Key_Down);
        // Down and Return choose the entry after the current one, which the loop then expects as
        // its next type. The last type has none after it, so there the popup is simply hidden.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(test::waitUntil(
            [&] { return open.sheet->model()->mode() == Mt5ExecModeInfo::all()[size_t(mode + 1)].mode; }));
      }
      // The list has to be gone before the next round clicks the row; a click on an open list
      // would close it.
      QVERIFY(test::waitUntil([&] { return !list->isVisible(); }));
    }
    BottomSheet::containing(open.sheet)->dismiss();
  }
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void Mt5OrderTicketTest::screens_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  for (const char* theme : {"light", "dark"}) {
    // Two themes and two widths make four rows, from "light 700" to "dark 1400".
    for (int width : {700, 1400}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(theme).arg(width))) << QString(theme) << width;
    }
  }
}

void Mt5OrderTicketTest::screens() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // Markets with names of their own, as a broker lists them.
  Json markets = test::terminalMarkets();
  // Matched to the markets by position, so this list must follow their order and hold at least as
  // many names as there are markets.
  const QStringList names = {"Euro vs US Dollar", "US Dollar vs Japanese Yen", "Euro vs Japanese Yen",
                             "Gold vs US Dollar", "Bitcoin vs US Dollar"};
  for (size_t i = 0; i < markets.size(); ++i) markets[i]["displayName"] = json::toStd(names[qsizetype(i)]);
  TicketHarness h(false, markets);
  OpenTicket open(h, QStringLiteral("EURUSD"), QSize(width, 900));
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08601, 1.08614));
  h.frame();
  // A second quote, so that the picture shows both moves: the bid rises from 1.08601 to 1.08604
  // and turns blue, the ask falls from 1.08614 to 1.08611 and turns red.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08604, 1.08611));
  h.frame();
  const QString suffix = QStringLiteral("_%1_%2").arg(theme).arg(width);
  // Loads the saved picture again, which fails if it was not written or cannot be read.
  QVERIFY(!QImage(test::saveScreen(open.window.get(), "mt5_order_ticket_market" + suffix)).isNull());

  emit open.sheet->modeMenu()->activated(int(Mt5ExecMode::buyLimit));
  test::type(open.sheet->fieldEdit(Mt5TicketField::price), QStringLiteral("1.08450"));
  test::type(open.sheet->fieldEdit(Mt5TicketField::stopLoss), QStringLiteral("1.08250"));
  // The levels fit a buy at 1.08450: the stop loss lies below it and the take profit above, as in
  // a real ticket.
  test::type(open.sheet->fieldEdit(Mt5TicketField::takeProfit), QStringLiteral("1.09250"));
  clickOn(open.sheet->lotSteps()[5]);
  h.frame();
  QVERIFY(!QImage(test::saveScreen(open.window.get(), "mt5_order_ticket_buy_limit" + suffix)).isNull());

  clickOn(open.sheet->header());
  QVERIFY(test::waitUntil([&] { return open.sheets().size() == 2; }));
  // Gives the picker time to be drawn before the picture is taken.
  QTest::qWait(50);
  QVERIFY(!QImage(test::saveScreen(open.window.get(), "mt5_order_ticket_picker" + suffix)).isNull());
  QTest::keyClick(open.sheets().last(), Qt::Key_Escape);
  BottomSheet::containing(open.sheet)->dismiss();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// The server answers the order itself "Account not found" before any read of the
// account said so: this first refusal offers Try Again, as the later ones do.
void Mt5OrderTicketTest::firstAccountNotFoundAnswerOffersTryAgain() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  auto ticket = h.ticket();
  // Waits for the reads of the start to finish, so that the session still believes the account is
  // fine and the order's answer is the first to say otherwise.
  QVERIFY(test::waitUntil([&] { return h.fx.client->requestsInFlight() == 0; }));
  h.fx.settle();
  h.tick("EURUSD", 1.08512, 1.08526);
  // Queued for one request, so the second order further down is answered by the harness's usual
  // route again.
  h.fx.server.enqueue("POST", kOrderPath, ForexSessionHarness::accountNotFound());
  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(notices.size(), 1);
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>(),
           (Mt5TicketNotice{.message = ForexSession::kAccountNotFoundText, .failure = true, .offersRetry = true}));
  // The first order did reach the server, unlike the refusals made by the ticket itself. The count
  // goes to 2 after the retry.
  QCOMPARE(h.orders().size(), 1);

  // Its Try Again reads the accounts now, and with them the account's tickets; the
  // server knows the account, so the next order goes to it.
  const int loads = h.fx.server.countTo(test::kAccountsPath);
  ticket->retryAccount();
  QVERIFY(test::waitUntil([&] {
    // Exactly one more read of the accounts for one press. The standing has to be back to usual
    // before the next submit, or the ticket would refuse it.
    return h.fx.server.countTo(test::kAccountsPath) == loads + 1 &&
           h.fx.s().accountStanding() == ForexAccountStanding::usual && h.fx.client->requestsInFlight() == 0;
  }));
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(h.orders().size(), 2);
  QCOMPARE(textOf(h.orders()[1], "accountId"), test::kLiveId);
}

// The backend lists the trader's account as blocked: the ticket says so with the
// account choice and Try Again, and sends nothing. Once the backend lifts the block,
// Try Again reads the accounts and the order goes to the account.
void Mt5OrderTicketTest::blockedAccountOffersTheChoiceAndTryAgain() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  auto ticket = h.ticket();
  QVERIFY(test::waitUntil([&] { return h.fx.client->requestsInFlight() == 0; }));
  // Changes what the server lists; the session learns of it through the refresh on the next line.
  h.fx.accounts[1]["status"] = "SUSPENDED";  // the LIVE record
  test::await(h.fx.s().refreshAccounts());
  // A blocked account stays the chosen one, and the session does not switch to another by itself.
  QCOMPARE(h.fx.s().activeAccount()->id, test::kLiveId);
  QVERIFY(h.fx.s().accountStanding() == ForexAccountStanding::blocked);
  h.fx.settle();
  h.tick("EURUSD", 1.08512, 1.08526);
  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(notices.size(), 1);
  // Both ways out are offered: the trader can choose another account, or ask again in case the
  // block has been lifted.
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>(), (Mt5TicketNotice{.message = ForexSession::kAccountBlockedText,
                                                                    .failure = true,
                                                                    .offersRetry = true,
                                                                    .offersAccountChoice = true}));
  h.fx.settle();
  QCOMPARE(h.orders().size(), 0);

  h.fx.accounts[1]["status"] = "ACTIVE";
  ticket->retryAccount();
  QVERIFY(test::waitUntil([&] {
    // The order waits for the retry to finish. Sent earlier, it could still be refused on the old
    // standing.
    return h.fx.s().accountStanding() == ForexAccountStanding::usual && h.fx.client->requestsInFlight() == 0;
  }));
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(h.orders().size(), 1);
  QCOMPARE(textOf(h.orders()[0], "accountId"), test::kLiveId);
}

void Mt5OrderTicketTest::accountTheServerCannotFindSendsNothing() {
  TicketHarness h;
  test::await(h.fx.socket->subscribePrices({"EURUSD"}));
  auto ticket = h.ticket();
  QVERIFY(test::waitUntil([&] { return h.fx.client->requestsInFlight() == 0; }));
  h.fx.settle();
  // The server answers the account's reads "not found" (it still lists it).
  h.fx.unknownAccounts.insert(test::kLiveId);
  // Moves the clock on by one period of the ticket timer, so the regular read of the tickets runs
  // and gets the "not found" answer.
  h.fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return h.fx.s().accountStanding() == ForexAccountStanding::notFound; }));
  // Sent after the clock has moved, so the quote is still fresh when the order is made after the
  // retry.
  h.tick("EURUSD", 1.08512, 1.08526);
  QSignalSpy notices(ticket.get(), &Mt5OrderTicketModel::notice);
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(notices.size(), 1);
  // The account is still in the server's list, so the notice speaks of a passing state and offers
  // a retry, while a removed account gets the account choice.
  QCOMPARE(notices[0][0].value<Mt5TicketNotice>(),
           (Mt5TicketNotice{.message = QStringLiteral("The server cannot find this account right now."),
                            .failure = true,
                            .offersRetry = true}));
  h.fx.settle();
  QCOMPARE(h.orders().size(), 0);

  // Its "Try Again" asks for the account now; known again, the order goes to it.
  h.fx.unknownAccounts.clear();
  ticket->retryAccount();
  QVERIFY(test::waitUntil([&] { return h.fx.s().accountStanding() == ForexAccountStanding::usual; }));
  test::await(ticket->submit(QStringLiteral("BUY")));
  QCOMPARE(h.orders().size(), 1);
  QCOMPARE(textOf(h.orders()[0], "accountId"), test::kLiveId);
}
