// A trader's first minutes, end to end: the simulated backend on an ephemeral
// loopback port and the real client window started the way the program starts
// it (configuration file, registry, forex session, root view), with its real
// file stores in a folder of the test's own. The keyring is played in memory.
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "app/app_startup.h"
#include "app/configure_dependencies.h"
#include "app/crypto_trading_app.h"
#include "core/config/app_config.h"
#include "core/platform/url_opener.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/store_key_provider.h"
#include "core/theme/app_theme_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/image_picker.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/platform_web_view.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "features/forex/data/services/client_ledger.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/mt5_order_ticket_model.h"
#include "features/forex/presentation/pages/forex_chart_page.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_history_page.h"
#include "features/forex/presentation/pages/forex_history_rows.h"
#include "features/forex/presentation/pages/forex_ledger_detail_page.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "features/forex/presentation/pages/forex_quotes_sheets.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/forex/presentation/pages/forex_trade_book_sheets.h"
#include "features/forex/presentation/pages/forex_wallet_page.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"
#include "features/forex/presentation/pages/payment_web_view_page.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/mt5_one_click_trade_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/home/presentation/widgets/custom_bottom_nav_bar.h"
#include "features/home/presentation/widgets/home_navigation_rail.h"
#include "features/home/presentation/widgets/home_sidebar.h"
#include "features/kyc/presentation/pages/kyc_application_detail_page.h"
#include "features/kyc/presentation/pages/kyc_level_application_page.h"
#include "features/kyc/presentation/pages/kyc_page.h"
#include "features/kyc/presentation/widgets/kyc_field_controls.h"
#include "features/kyc/presentation/widgets/kyc_level_card.h"
#include "features/kyc/presentation/widgets/kyc_status_card.h"
#include "features/news/presentation/pages/news_page.h"
#include "features/news/presentation/widgets/news_item.h"
#include "features/news/presentation/widgets/news_list.h"
#include "features/profile/presentation/models/two_factor_setup_model.h"
#include "features/profile/presentation/pages/edit_profile_page.h"
#include "features/profile/presentation/pages/notifications_page.h"
#include "features/profile/presentation/pages/profile_page.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/widgets/profile_menu.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "features/profile/presentation/widgets/profile_switch_item.h"
#include "features/support/presentation/pages/create_ticket_page.h"
#include "features/support/presentation/pages/live_chat_page.h"
#include "features/support/presentation/pages/support_tickets_page.h"
#include "features/support/presentation/pages/ticket_detail_page.h"
#include "features/support/presentation/widgets/chat_header.h"
#include "features/support/presentation/widgets/chat_input_field.h"
#include "features/support/presentation/widgets/chat_message_bubble.h"
#include "features/support/presentation/widgets/chat_message_list.h"
#include "features/support/presentation/widgets/chat_text_box.h"
#include "features/support/presentation/widgets/live_chat_fab.h"
#include "features/support/presentation/widgets/ticket_card.h"
#include "features/support/presentation/widgets/ticket_header.h"
#include "injection/service_registry.h"
#include "sim_backend.h"
#include "sim_news_service.h"
#include "support/test_support.h"

using namespace qv;
using backend::SimBackend;

namespace {

// One constant feeds both sides: the simulated backend gets it as the demo user's password, and
// the sign-in step types it into the form. If the two differed, the sign-in would fail.
const QString kPassword = QStringLiteral("e2e-demo-pass-7Q");

// Finds a widget of type W that is on screen. findChildren walks the whole tree below root,
// leaving out root itself, and isVisible is false under a hidden ancestor, so a page in a hidden
// part of the window does not count. Null means no match, which lets the steps wait both for a
// page to appear and for it to go. The pointer is borrowed and lasts no longer than the widget.
template <class W>
W* shown(QWidget* root) {
  for (W* w : root->findChildren<W*>()) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

// Finds a widget by its objectName, hidden ones included, unlike the search above. Name and type
// must both match or the result is null. The steps use the result without a check, so renaming a
// field or changing its control type has to be followed there.
template <class W>
W* named(QWidget* root, const QString& name) {
  return root->findChild<W*>(name);
}

}  // namespace

// Plays one session as a single test function, because each step builds on what earlier ones left:
// the signed-in user, the active account, the ids of a position and a deposit that the history
// step looks up again. A failed QVERIFY or QCOMPARE returns from the function, so the steps after
// it do not run. initTestCase starts the servers and the client, cleanupTestCase takes the client
// down, and the members hold what must live between those calls.
class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  // The order matters here. The folders and the keyring are set before startApp, so that the
  // client does not start with the user's own, and both servers run before the configuration is
  // written, since their addresses go into it.
  void initTestCase() {
    QVERIFY(dataDir_.isValid());
    // The stores' files go to the test's own folder.
    qputenv("XDG_DATA_HOME", dataDir_.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dataDir_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dataDir_.filePath(QStringLiteral("cache")).toUtf8());
    keyring_ = std::make_shared<InMemoryKeyProvider>();
    // The lambda holds its own share of the keyring and ignores the name it is given, so every
    // call returns the same in-memory object. It has to be installed before the client first asks
    // for a key.
    setPlatformKeyProviderFactory([keyring = keyring_](const QString&) { return keyring; });

    // The tick interval is far below the 15-second limits used further down: at 100 ms there is
    // time for about 150 ticks, so a wait for a changed price does not depend on a single one.
    sim_ = std::make_unique<SimBackend>(SimBackend::Options{.demoPassword = kPassword, .seed = 7, .tickMs = 100});
    QVERIFY(sim_->start());
    news_ = std::make_unique<backend::SimNewsService>(QDateTime::currentSecsSinceEpoch());
    QVERIFY(news_->start());
    // The server listens on an ephemeral port, which is known once it has started, so the address
    // cannot be put together earlier than this.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(sim_->server().port());
    auto started = startApp(
        test::writeTempConfig({{"baseUrl", base.toStdString()}, {"newsApiBaseUrl", news_->baseUrl().toStdString()}}));
    QVERIFY(!started.configurationFailed);
    // The result of startApp is local to this function and owns the window. Moving the window into
    // the member keeps it alive for the test function; left in the result, it would be destroyed
    // when initTestCase returns.
    window_ = std::move(started.window);
    window_->resize(1280, 800);
    window_->show();
  }

  // Takes the client down while both simulated servers still exist: they are members and go with
  // the test object, after this function has ended.
  void cleanupTestCase() {
    // As the program ends: the window, then everything the registry built, while the application lives.
    window_.reset();
    releaseDependencies();
    // The opener installed by the news step refers to a list local to the test function, which is
    // gone by now. Replacing it here keeps a later call from reaching that list.
    UrlOpener::setPlatformForTesting({});
    setPlatformKeyProviderFactory({});
  }

  // Drives the client through its widgets and checks the outcome in three places: what the window
  // shows, what the session holds and what the simulated backend has stored. Client and test share
  // the main thread, so results that come by network or timer are polled with waitUntil, while a
  // plain comparison right after a click requires the change to be made within the click itself.
  void tradersFirstMinutes() {
    // Signed out at first: the welcome screen.
    QVERIFY(test::waitUntil([&] { return shown<WelcomePage>(window_.get()) != nullptr; }, 15'000));
    // Its hero image is decoded on a worker thread once first painted: the picture waits for it.
    window_->grab();
    // An empty pool is not enough for the picture: the worker's result still has to reach the
    // widget on this thread, so the posted events are delivered before the screen is saved.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    test::saveScreen(window_.get(), "e2e_1_welcome");

    // Sign in as the demo user through the sign-in page.
    shown<WelcomePage>(window_.get())->signInButton()->click();
    // Assigned inside the condition below, a pattern that later steps repeat for their pages and
    // sheets: the poll that finds the page also sets the pointer, so it can be used once the
    // QVERIFY has passed.
    LoginPage* login = nullptr;
    QVERIFY(test::waitUntil([&] { return (login = shown<LoginPage>(window_.get())) != nullptr; }));
    test::type(login->emailField(), QStringLiteral("demo@example.com"));
    test::type(login->passwordField(), kPassword);
    window_->grab();  // the hero pane's image as on the welcome screen
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    test::saveScreen(window_.get(), "e2e_2_sign_in");
    login->submitButton()->click();
    QVERIFY(test::waitUntil([&] { return shown<HomePage>(window_.get()) != nullptr; }, 15'000));
    QVERIFY(!shown<LoginPage>(window_.get()));

    auto& reg = registry();
    auto session = reg.get<ForexSession>();
    // The home page can be visible before the session has an account. The steps below dereference
    // activeAccount() without a check and rely on this wait.
    QVERIFY(test::waitUntil([&] { return session->activeAccount().has_value(); }, 15'000));
    test::saveScreen(window_.get(), "e2e_3_home");

    // Live prices move.
    auto socket = reg.get<ForexWebSocketService>();
    QList<double> prices;
    // Connected before the subscription is sent, so its first push is not missed. A tick is kept
    // when its price differs from the last one kept: 1.1000, 1.1000, 1.1001 gives two entries. The
    // three entries waited for below therefore mean that the price has moved at least twice.
    connect(socket.get(), &ForexWebSocketService::pricesStream, this, [&](const ForexPriceTick& tick) {
      if (tick.symbol == QLatin1String("EURUSD") && (prices.isEmpty() || prices.last() != tick.price)) {
        prices << tick.price;
      }
    });
    test::await(socket->subscribePrices({QStringLiteral("EURUSD")}));
    QVERIFY(test::waitUntil([&] { return prices.size() >= 3; }, 15'000));

    // A market order: the position arrives through the socket's push.
    // A narrow window: the bottom bar with the trade pill.
    HomePage* home = shown<HomePage>(window_.get());
    window_->resize(700, 900);
    // The bar may come into being only after the resize has been handled, so the pointer is tested
    // before its visibility.
    QVERIFY(test::waitUntil([&] { return home->bottomBar() && home->bottomBar()->isVisible(); }));
    // Item 2 of the bottom bar is the trade pill. Without a bar the text is empty, and empty also
    // differs from "Trade", so a wait for "not Trade" proves something only while the narrow
    // layout is in place.
    const auto pill = [home] { return home->bottomBar() ? home->bottomBar()->shownText(2) : QString(); };
    QCOMPARE(pill(), QStringLiteral("Trade"));
    // A copy, taken while the LIVE account is active. The orders, closes and history checks below
    // keep using this id whatever the account picker does in between.
    const QString accountId = session->activeAccount()->id;
    auto forex = reg.get<ForexService>();
    test::await(forex->createOrder(ForexOrderRequest{.accountId = accountId,
                                                     .symbol = QStringLiteral("EURUSD"),
                                                     .side = QStringLiteral("BUY"),
                                                     .type = QStringLiteral("MARKET"),
                                                     .lots = 0.10}));
    QVERIFY(test::waitUntil([&] { return session->openPositions().size() == 1; }, 15'000));
    // Kept as a copy because the session drops the position once it is closed, while the history
    // step near the end still needs its id to find the closed row.
    const ForexPosition position = session->openPositions().first();
    QCOMPARE(position.symbol, QStringLiteral("EURUSD"));
    QVERIFY(test::waitUntil([&] { return pill() != QLatin1String("Trade"); }, 5'000));
    // The value depends on the simulated price, so no exact text is expected. Remembering one
    // reading and waiting for a different one is enough to show that the pill is updated.
    const QString firstPill = pill();
    QVERIFY(test::waitUntil([&] { return pill() != firstPill; }, 15'000));  // follows the ticks
    test::saveScreen(window_.get(), "e2e_4_position_open");

    // The trade tab lists the position with a profit that follows the ticks.
    home->navigateToTab(QStringLiteral("trade"));
    auto* book = qobject_cast<ForexTradeBookPage*>(home->pageFor(QStringLiteral("trade")));
    QVERIFY(book);
    QVERIFY(test::waitUntil([&] { return book->positionTiles().size() == 1; }, 15'000));
    QCOMPARE(book->positionTiles()[0]->input().position.symbol, QStringLiteral("EURUSD"));
    const QString firstProfit = book->pnlText();
    QVERIFY(test::waitUntil([&] { return book->pnlText() != firstProfit; }, 15'000));
    QVERIFY(book->showsFunding());
    test::saveScreen(window_.get(), "e2e_4b_trade_tab");
    // The picker switches to the DEMO account and back to the LIVE one.
    const QString liveLogin = book->headerSwitcher()->look().label;
    // Opens the account picker, clicks the given row and waits for the sheet to close, so that the
    // next click does not land on it. It reports failure as false because a QVERIFY would return
    // without a value, which a lambda returning bool cannot do; the caller checks the result. Row
    // 1 is the DEMO account and row 0 the LIVE one.
    const auto choose = [&](int row) {
      QTest::mouseClick(book->headerSwitcher(), Qt::LeftButton);
      ForexAccountPickerSheet* picker = nullptr;
      if (!test::waitUntil([&] { return (picker = shown<ForexAccountPickerSheet>(window_.get())) != nullptr; })) {
        return false;
      }
      QTest::mouseClick(picker->rows().at(row), Qt::LeftButton);
      return test::waitUntil([&] { return shown<ForexAccountPickerSheet>(window_.get()) == nullptr; });
    };
    QVERIFY(choose(1));
    QVERIFY(test::waitUntil([&] { return book->headerSwitcher()->look().tag == QStringLiteral("DEMO"); }, 15'000));
    // The open position belongs to the LIVE account, so its row and the funding buttons must go
    // with the switch and come back when row 0 is chosen again.
    QVERIFY(test::waitUntil([&] { return book->positionTiles().isEmpty() && !book->showsFunding(); }, 15'000));
    QVERIFY(choose(0));
    QVERIFY(test::waitUntil([&] { return book->headerSwitcher()->look().label == liveLogin; }, 15'000));
    QVERIFY(test::waitUntil([&] { return book->positionTiles().size() == 1 && book->showsFunding(); }, 15'000));

    // Close it with a double click on its row's "Close position": one request goes,
    // and the pill goes back to "Trade".
    int tradeRequests = 0;
    // Serves as the connection's context object. It is declared after the counter and so destroyed
    // before it, which ends the connection before the lambda's reference to the counter becomes
    // invalid.
    QObject counting;
    QObject::connect(&sim_->server(), &backend::LoopbackBackend::requestReceived, &counting, [&](const QString& path) {
      // Requests below the positions and the orders path both count. If the second click of the
      // double click sent another one to either, the total would be 2 and the comparison with 1
      // below would fail.
      const bool trade =
          path.startsWith(u"/api/forex/trade/positions/") || path.startsWith(u"/api/forex/trade/orders/");
      tradeRequests += trade ? 1 : 0;
    });
    QTest::mouseClick(book->positionTiles()[0], Qt::LeftButton, {}, QPoint(24, 12));  // shows its buttons
    // The row is fetched again on each poll instead of being kept, and the size is tested first,
    // so the index stays valid if the list is rebuilt while prices tick.
    QVERIFY(
        test::waitUntil([&] { return book->positionTiles().size() == 1 && book->positionTiles()[0]->closeButton(); }));
    test::doubleClickAt(book->positionTiles()[0]->closeButton(), {},
                        [&] { QVERIFY(test::waitUntil([&] { return session->openPositions().isEmpty(); }, 15'000)); });
    QVERIFY(test::waitUntil([&] { return book->positionTiles().isEmpty(); }, 15'000));
    test::saveScreen(window_.get(), "e2e_4c_closed_by_double_click");
    QCOMPARE(tradeRequests, 1);
    home->navigateToTab(QStringLiteral("quotes"));
    QVERIFY(test::waitUntil([&] { return pill() == QLatin1String("Trade"); }, 5'000));
    test::saveScreen(window_.get(), "e2e_5_position_closed");

    // The chart tab: one tap on the one-click bar's BUY opens a position that the
    // session holds under the server's id and the chart draws as a line.
    home->navigateToTab(QStringLiteral("chart"));
    auto* chartPage = qobject_cast<ForexChartPage*>(home->pageFor(QStringLiteral("chart")));
    QVERIFY(chartPage);
    QVERIFY(test::waitUntil([&] { return chartPage->chart()->isShowingChart(); }, 15'000));
    // The panel is clicked once and the click is not repeated, so the test waits until the panel
    // accepts taps. An earlier click would be lost and the wait for the position would time out.
    QVERIFY(test::waitUntil([&] { return chartPage->tradeBar()->buyPanel()->takesTaps(); }, 15'000));
    QTest::mouseClick(chartPage->tradeBar()->buyPanel(), Qt::LeftButton);
    // The session may first list the position under an id of its own that starts with "opt-pos-".
    // The test waits for the server's id because closePosition sends it further down, and the
    // backend has to recognise it.
    const auto heldByServer = [&] {
      return session->openPositions().size() == 1 &&
             !session->openPositions().first().id.startsWith(QLatin1String("opt-pos-"));
    };
    QVERIFY(test::waitUntil(heldByServer, 15'000));
    const ForexPosition oneClick = session->openPositions().first();
    QCOMPARE(oneClick.symbol, chartPage->model()->symbol());
    // The chart draws from its own list of positions, which is fed separately from the session's,
    // so it is polled as well. The match goes by id, since symbol and side would not tell two
    // positions apart.
    QVERIFY(test::waitUntil(
        [&] {
          const QList<ForexPosition>& drawn = chartPage->chart()->inputs().positions;
          return std::any_of(drawn.cbegin(), drawn.cend(), [&](const ForexPosition& p) { return p.id == oneClick.id; });
        },
        15'000));
    test::saveScreen(window_.get(), "e2e_5a_chart_one_click");
    // Closed through the service, since the chart is not under test here. A later step waits for
    // exactly one open position, so this one must be gone first.
    test::await(forex->closePosition(accountId, oneClick.id));
    QVERIFY(test::waitUntil([&] { return session->openPositions().isEmpty(); }, 15'000));
    home->navigateToTab(QStringLiteral("quotes"));

    // A pending order through the order ticket over the window: "Buy Limit" below the ask, "PLACE".
    const ForexTerminalServices services{.session = session, .socket = socket, .service = forex};
    // The returned task ends when the sheet closes, so it is kept and awaited after "PLACE" has
    // been clicked. Awaiting it on this line would wait for a sheet that nothing closes.
    auto ticketClosed = showMt5OrderTicketSheet(window_.get(), services, QStringLiteral("EURUSD"));
    Mt5OrderTicketSheet* ticket = shown<Mt5OrderTicketSheet>(window_.get());
    QVERIFY(ticket);
    QVERIFY(test::waitUntil([&] { return ticket->model()->shownAsk().has_value(); }, 15'000));
    // The signal is emitted directly to stand for the user picking an entry, which spares the test
    // from opening the menu's popup.
    emit ticket->modeMenu()->activated(static_cast<int>(Mt5ExecMode::buyLimit));
    // With an ask of 1.08500 the limit becomes 1.08000. A buy limit has to lie below the ask, and
    // the distance of 0.005 leaves the price room to tick without filling the order, which must
    // still be pending when a later step cancels it.
    const double limitPrice = *ticket->model()->shownAsk() - 0.005;
    const QString limitText = QString::number(limitPrice, 'f', ticket->model()->digits());
    test::type(ticket->fieldEdit(Mt5TicketField::price), limitText);
    test::saveScreen(window_.get(), "e2e_5b_order_ticket");
    QTest::mouseClick(ticket->placeButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return shown<Mt5OrderTicketSheet>(window_.get()) == nullptr; }, 15'000));
    test::await(std::move(ticketClosed));
    // Recognises the order placed above. Prices are compared as text with five decimals, so a
    // rounding difference in the last bits of the double does not matter. The typed text used the
    // ticket's digits(), so the match relies on that being 5 for EURUSD. The optional price is
    // tested before it is read.
    const auto isTheLimit = [&](const ForexOrder& o) {
      return o.symbol == QLatin1String("EURUSD") && o.type == QLatin1String("LIMIT") &&
             o.side == QLatin1String("BUY") && o.price && QString::number(*o.price, 'f', 5) == limitText;
    };
    // The backend holds it as a pending order, and the session shows the backend's order.
    const QList<ForexOrder> held = test::await(forex->listOrders(accountId));
    QVERIFY(std::any_of(held.begin(), held.end(), isTheLimit));
    // Checking the session's order by its values alone could accept an entry the client made up
    // itself. Its id must therefore be without the "opt-ord-" start and be among the ids the
    // backend has just listed.
    QVERIFY(test::waitUntil(
        [&] {
          const QList<ForexOrder> pending = session->pendingOrders();
          return std::any_of(pending.begin(), pending.end(), [&](const ForexOrder& o) {
            return isTheLimit(o) && !o.id.startsWith(QLatin1String("opt-ord-")) &&
                   std::any_of(held.begin(), held.end(), [&](const ForexOrder& h) { return h.id == o.id; });
          });
        },
        15'000));

    // The trade tab's own actions: a position opened for this step is closed from
    // its row's actions sheet, and the pending order just placed goes with "Cancel".
    const auto snack = [&] { return SnackBarHost::of(window_.get())->currentMessage().value_or(QString()); };
    // The size matters beyond this order: the message expected after the close, "Closed EURUSD buy
    // 0.10", repeats symbol, side and lots.
    test::await(forex->createOrder(ForexOrderRequest{.accountId = accountId,
                                                     .symbol = QStringLiteral("EURUSD"),
                                                     .side = QStringLiteral("BUY"),
                                                     .type = QStringLiteral("MARKET"),
                                                     .lots = 0.10}));
    QVERIFY(test::waitUntil([&] { return session->openPositions().size() == 1; }, 15'000));
    QVERIFY(test::waitUntil([&] { return pill() != QLatin1String("Trade"); }, 5'000));
    home->navigateToTab(QStringLiteral("trade"));
    QVERIFY(test::waitUntil([&] { return book->positionTiles().size() == 1; }, 15'000));
    // The right button opens the actions sheet, whereas the left click used earlier unfolds the
    // buttons inside the row.
    QTest::mouseClick(book->positionTiles().first(), Qt::RightButton);
    ForexPositionActionsSheet* actions = nullptr;
    QVERIFY(test::waitUntil([&] { return (actions = shown<ForexPositionActionsSheet>(window_.get())) != nullptr; }));
    QVERIFY(actions->look().closeLabel.startsWith(QLatin1String("Close with ")));
    test::saveScreen(window_.get(), "e2e_5b1_trade_actions");
    Mt5PressableRow* closeEntry = actions->entryFor(ForexPositionAction::close);
    QTest::mouseClick(closeEntry, Qt::LeftButton, {}, closeEntry->rect().center());
    QVERIFY(test::waitUntil([&] { return snack() == QLatin1String("Closed EURUSD buy 0.10"); }, 15'000));
    QVERIFY(test::waitUntil([&] { return book->positionTiles().isEmpty(); }, 15'000));
    QVERIFY(session->openPositions().isEmpty());
    QVERIFY(test::waitUntil([&] { return pill() == QLatin1String("Trade"); }, 5'000));
    // Finds the row widget of the limit order by position: entry i of the model's orders is taken
    // to belong to row i. The second bound covers the moment when the model already has an order
    // whose row is not there yet. Null means not found, which the steps use to wait for the row to
    // appear and later to vanish.
    const auto limitRow = [&]() -> ForexPendingOrderRow* {
      const QList<ForexOrder> orders = book->model()->view().orders;
      for (qsizetype i = 0; i < orders.size() && i < book->orderRows().size(); ++i) {
        if (isTheLimit(orders[i])) return book->orderRows()[i];
      }
      return nullptr;
    };
    QVERIFY(test::waitUntil([&] { return limitRow() != nullptr; }, 15'000));
    QTest::mouseClick(limitRow()->cancelButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return snack() == QLatin1String("Order canceled"); }, 15'000));
    QVERIFY(test::waitUntil([&] { return limitRow() == nullptr; }, 15'000));
    // The backend keeps it as a cancelled order.
    const QList<ForexOrder> after = test::await(forex->listOrders(accountId));
    QVERIFY(std::any_of(after.begin(), after.end(),
                        [&](const ForexOrder& o) { return isTheLimit(o) && o.status.toUpper() == u"CANCELLED"; }));
    // The check above is met by one cancelled entry, even if a second copy of the order were still
    // open. This one rules that out. Both convert the status to upper case, so its spelling in the
    // reply does not matter.
    QVERIFY(std::none_of(after.begin(), after.end(),
                         [&](const ForexOrder& o) { return isTheLimit(o) && o.status.toUpper() == u"OPEN"; }));
    test::saveScreen(window_.get(), "e2e_5b2_order_canceled");

    // The quotes tab: edit mode removes one symbol at once, "Add symbol" with a
    // typed query puts it back, and its row shows a live price.
    home->navigateToTab(QStringLiteral("quotes"));
    auto* quotes = qobject_cast<ForexQuotesPage*>(home->pageFor(QStringLiteral("quotes")));
    QVERIFY(quotes && quotes->isVisible());
    QVERIFY(test::waitUntil([&] { return quotes->model()->rows().size() >= 3; }, 15'000));
    const QStringList markets = session->allowedQuoteSymbols();
    const QString removed = markets.at(1);
    QTest::mouseClick(quotes->editButton(), Qt::LeftButton);
    // The click goes to the list's viewport at a computed rectangle, because the remove button is
    // an area of the row and not a widget of its own. The rectangle is in viewport coordinates and
    // exists for the row's current index, so the symbol is looked up in the model first.
    QTest::mouseClick(quotes->list()->viewport(), Qt::LeftButton, {},
                      quotes->removeButtonRect(quotes->model()->indexOf(removed)).center());
    QStringList others = markets;
    // removeAll keeps the order of the remaining symbols, so the comparison also shows that the
    // edit did not rearrange the watchlist. There is no wait, since the removal must take effect
    // within the click.
    others.removeAll(removed);
    QCOMPARE(session->watchlist(), others);
    QVERIFY(test::waitUntil([&] { return quotes->model()->indexOf(removed) < 0; }));
    QTest::mouseClick(quotes->editButton(), Qt::LeftButton);
    QTest::mouseClick(quotes->addButton(), Qt::LeftButton);
    QuoteAddSymbolSheet* add = nullptr;
    QVERIFY(test::waitUntil([&] { return (add = shown<QuoteAddSymbolSheet>(window_.get())) != nullptr; }));
    // Typed in lower case to show that the search ignores case. The full symbol name leaves a
    // single match, which the comparison below requires exactly.
    test::type(add->searchField(), removed.toLower());
    QCOMPARE(add->shownSymbols(), QStringList({removed}));
    QTest::mouseClick(add->rowOf(removed), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return session->watchlist().contains(removed); }));
    // The row is looked up on each call because the symbol's index can change when the list is
    // edited. A symbol without a row and a row without a price both give an empty value, so the
    // wait below covers both.
    const auto shownBid = [&]() -> std::optional<double> {
      const int row = quotes->model()->indexOf(removed);
      return row < 0 ? std::nullopt : quotes->model()->rows().at(row).bid;
    };
    QVERIFY(test::waitUntil([&] { return shownBid().has_value(); }, 15'000));
    const double firstBid = *shownBid();
    QVERIFY(test::waitUntil([&] { return shownBid() != firstBid; }, 15'000));  // follows the ticks
    test::saveScreen(window_.get(), "e2e_5c_quotes");

    window_->resize(1280, 900);
    PageStack* pages = PageStack::of(home);
    QVERIFY(pages);

    // A card deposit of $100 from the trade tab's DEPOSIT: the gateway's page cannot load
    // (the simulated gateway has no host), the backend completes the payment 5 s after it
    // started and the page's 4 s poll finds it paid; the trade tab then shows the higher balance.
    PlatformWebView::setEngineDisabledForTesting(true);
    const ForexAccount funded = *session->activeAccount();
    // The session may have no separate balance for the account yet; the figure carried by the
    // account itself is then the starting point.
    const double balanceBefore = session->balanceFor(funded) ? session->balanceFor(funded)->balance : funded.balance;
    home->navigateToTab(QStringLiteral("trade"));
    // Reads the figure as the trade tab displays it. An empty text means that the line is not
    // shown, so the waits below compare it with an earlier reading instead of testing for a
    // particular amount.
    const auto shownBalance = [&] {
      for (const ForexSummaryLine& line : book->summaryShown()) {
        if (line.label == QLatin1String("Balance:")) return line.value;
      }
      return QString();
    };
    const QString balanceShownBefore = shownBalance();
    QVERIFY(test::waitUntil([&] { return book->depositButton() && book->depositButton()->isVisible(); }, 15'000));
    QTest::mouseClick(book->depositButton(), Qt::LeftButton);
    ForexDepositPage* deposit = nullptr;
    QVERIFY(test::waitUntil([&] { return (deposit = shown<ForexDepositPage>(window_.get())) != nullptr; }));
    QVERIFY(test::waitUntil([&] { return deposit->chips().size() == 5; }, 15'000));  // the backend's amounts
    QCOMPARE(deposit->model()->amountText(), QStringLiteral("100"));
    QCOMPARE(deposit->model()->rail(), DepositRail::card);
    test::saveScreen(window_.get(), "e2e_7_deposit");
    QTest::mouseClick(deposit->submitButton(), Qt::LeftButton);
    PaymentWebViewPage* payment = nullptr;
    QVERIFY(test::waitUntil([&] { return (payment = shown<PaymentWebViewPage>(window_.get())) != nullptr; }, 15'000));
    QVERIFY(test::waitUntil([&] { return payment->webView() && payment->webView()->errorText().has_value(); }));
    test::saveScreen(window_.get(), "e2e_7b_payment_page");
    // Takes the first label found in the visible dialog as its title. Without a dialog the result
    // is empty, so the same call can be polled until the dialog arrives.
    const auto dialogTitle = [&] {
      ConfirmDialog* dialog = shown<ConfirmDialog>(window_.get());
      const QList<QLabel*> labels = dialog ? dialog->findChildren<QLabel*>() : QList<QLabel*>();
      return labels.isEmpty() ? QString() : labels.first()->text();
    };
    // The payment completes after 5 s and polls are 4 s apart, so the poll that finds it comes
    // about 9 s after the start at the latest. The limit of 20 s leaves room for a slow machine.
    QVERIFY(test::waitUntil([&] { return dialogTitle() == QLatin1String("Deposit Completed"); }, 20'000));
    // The history step uses this reference again to pick out this deposit among the account's
    // other ledger rows.
    const QString reference = deposit->model()->lastReference().value_or(QString());
    QVERIFY(!reference.isEmpty());
    QVERIFY(test::waitUntil(
        [&] {
          // The tracker shows a shortened reference that ends in a mark for the cut. Dropping that
          // last character leaves a true beginning of the full one: "ABCD12" plus the mark matches
          // "ABCD1234".
          const QList<FundingStatusRow*> rows = deposit->tracker()->rowWidgets();
          return std::any_of(rows.begin(), rows.end(), [&](const FundingStatusRow* row) {
            return row->look().chipText == QLatin1String("COMPLETED") &&
                   reference.startsWith(row->look().reference.chopped(1));
          });
        },
        15'000));
    test::saveScreen(window_.get(), "e2e_7c_deposit_completed");
    QTest::mouseClick(shown<ConfirmDialog>(window_.get())->confirmButton(), Qt::LeftButton);  // "Done"
    QVERIFY(test::waitUntil([&] { return shown<ForexDepositPage>(window_.get()) == nullptr; }, 15'000));
    QVERIFY(book->isVisible());
    // The tolerance of 1e-6 absorbs rounding in the sum. Starting from 10000, the balance has to
    // reach at least 10099.999999. The balance held by the session and the text on the trade tab
    // are waited for one after the other, since the text follows the session.
    QVERIFY(test::waitUntil(
        [&] {
          return session->balanceFor(funded) && session->balanceFor(funded)->balance >= balanceBefore + 100 - 1e-6;
        },
        15'000));
    QVERIFY(test::waitUntil([&] { return shownBalance() != balanceShownBefore; }, 15'000));
    test::saveScreen(window_.get(), "e2e_7d_trade_tab_after_deposit");

    // A crypto deposit of $150 through CoinsBuy: its reference carries "+", "/" and "=",
    // which the status poll must send encoded for the backend to find the payment.
    const double balanceBeforeCrypto = session->balanceFor(funded)->balance;
    QTest::mouseClick(book->depositButton(), Qt::LeftButton);
    // The pointer still holds the address of the first deposit's page, which has been closed. The
    // condition overwrites it before anything reads it, and the same goes for the payment page
    // below.
    QVERIFY(test::waitUntil([&] { return (deposit = shown<ForexDepositPage>(window_.get())) != nullptr; }));
    QVERIFY(test::waitUntil([&] { return deposit->railRows().size() == 3; }, 15'000));
    DepositRailRow* cryptoRail = nullptr;
    // The rail is found by its value and not by its place in the list, so the order in which the
    // backend sends the rails does not matter.
    for (DepositRailRow* row : deposit->railRows()) {
      if (row->rail().rail == DepositRail::crypto) cryptoRail = row;
    }
    QVERIFY(cryptoRail);
    QTest::mouseClick(cryptoRail, Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return deposit->model()->rail() == DepositRail::crypto; }));
    // The field starts with a preset amount. Selecting it all makes the typed digits replace it;
    // otherwise "150" would be added to a preset "100" instead of standing alone.
    deposit->amountField()->selectAll();
    QTest::keyClicks(deposit->amountField(), QStringLiteral("150"));
    QCOMPARE(deposit->model()->amountText(), QStringLiteral("150"));
    test::saveScreen(window_.get(), "e2e_7e_crypto_deposit");
    QTest::mouseClick(deposit->submitButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return (payment = shown<PaymentWebViewPage>(window_.get())) != nullptr; }, 15'000));
    QVERIFY(test::waitUntil([&] { return dialogTitle() == QLatin1String("Deposit Completed"); }, 20'000));
    // Makes sure that this run has really tried the encoding. In a query string a bare "+" is read
    // as a space, so a reference containing one finds its payment only if it was sent encoded. A
    // reference without it would let the step pass for no reason.
    QVERIFY(deposit->model()->lastReference().value_or(QString()).contains(QLatin1Char('+')));
    test::saveScreen(window_.get(), "e2e_7f_crypto_deposit_completed");
    QTest::mouseClick(shown<ConfirmDialog>(window_.get())->confirmButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return shown<ForexDepositPage>(window_.get()) == nullptr; }, 15'000));
    QVERIFY(test::waitUntil([&] { return session->balanceFor(funded)->balance >= balanceBeforeCrypto + 150 - 1e-6; },
                            15'000));
    PlatformWebView::setEngineDisabledForTesting(false);

    // A UPI withdrawal of $25 from the trade tab's WITHDRAW: the backend holds the amount
    // at once and keeps the request PENDING, which the page's tracker shows; back on the
    // trade tab the balance is lower.
    const double balanceBeforeWithdrawal = session->balanceFor(funded)->balance;
    const QString balanceShownBeforeWithdrawal = shownBalance();
    QVERIFY(test::waitUntil([&] { return book->withdrawButton() && book->withdrawButton()->isVisible(); }, 15'000));
    QTest::mouseClick(book->withdrawButton(), Qt::LeftButton);
    ForexWithdrawPage* withdraw = nullptr;
    QVERIFY(test::waitUntil([&] { return (withdraw = shown<ForexWithdrawPage>(window_.get())) != nullptr; }));
    // The number of methods and the preselected rail come from the backend's reply, so both are
    // read after this wait.
    QVERIFY(test::waitUntil([&] { return withdraw->model()->methodsLoaded(); }, 15'000));
    QCOMPARE(withdraw->model()->methods().size(), 2);  // the backend's UPI and bank transfer payouts
    QCOMPARE(withdraw->model()->rail(), WithdrawRail::upi);
    test::type(withdraw->amountField(), QStringLiteral("25"));
    test::type(withdraw->upiField(), QStringLiteral("trader@upi"));
    test::saveScreen(window_.get(), "e2e_7h_withdraw");
    QTest::mouseClick(withdraw->submitButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil(
        [&] {
          return SnackBarHost::of(window_.get())->currentMessage() ==
                 QStringLiteral("Withdrawal submitted \u2014 live status updated below.");
        },
        15'000));
    QVERIFY(test::waitUntil(
        [&] {
          // A new request can be recognised without its reference: kind, status and amount are
          // compared together. The expected amount is built with the same formatter as used
          // elsewhere for money, behind a minus and a dollar sign.
          const QList<FundingStatusRow*> rows = withdraw->tracker()->rowWidgets();
          return std::any_of(rows.begin(), rows.end(), [](const FundingStatusRow* row) {
            return row->look().kind == QLatin1String("WITHDRAWAL") &&
                   row->look().chipText == QLatin1String("PENDING") &&
                   row->look().amount == QStringLiteral("-$") + formatMt5Money(25);
          });
        },
        15'000));
    test::saveScreen(window_.get(), "e2e_7i_withdraw_submitted");
    QTest::mouseClick(withdraw->appBar()->leadingButton(), Qt::LeftButton);  // back
    QVERIFY(test::waitUntil([&] { return shown<ForexWithdrawPage>(window_.get()) == nullptr; }, 15'000));
    // The amount is taken off when the request is made, although its status is still PENDING.
    // Starting from 10250, the balance must fall to 10225.000001 or less, with the same tolerance
    // as for the deposits.
    QVERIFY(test::waitUntil([&] { return session->balanceFor(funded)->balance <= balanceBeforeWithdrawal - 25 + 1e-6; },
                            15'000));
    QVERIFY(test::waitUntil([&] { return shownBalance() != balanceShownBeforeWithdrawal; }, 15'000));
    test::saveScreen(window_.get(), "e2e_7j_trade_tab_after_withdrawal");
    // The history tab, once every position of the steps above is closed: the closed
    // EURUSD position under POSITIONS, the card deposit under FUNDS, whose row opens its detail.
    for (const ForexPosition& open : session->openPositions()) test::await(forex->closePosition(accountId, open.id));
    QVERIFY(test::waitUntil([&] { return session->openPositions().isEmpty(); }, 15'000));
    home->navigateToTab(QStringLiteral("history"));
    auto* history = qobject_cast<ForexHistoryPage*>(home->pageFor(QStringLiteral("history")));
    QVERIFY(history && history->isVisible());
    // Several EURUSD positions have been closed by now, so the symbol alone would not do. The id
    // is that of the first market order, the one closed by the double click.
    QVERIFY(test::waitUntil(
        [&] {
          const QList<Mt5PositionTile*> tiles = history->positionTiles();
          return std::any_of(tiles.begin(), tiles.end(), [&](const Mt5PositionTile* tile) {
            return tile->input().position.id == position.id && tile->input().position.symbol == u"EURUSD";
          });
        },
        15'000));
    test::saveScreen(window_.get(), "e2e_7k_history_positions");
    // The tab bar paints its tabs itself, so the click goes to the middle of the tab's rectangle.
    // This relies on the value of HistoryTab::funds being the tab's index.
    QTest::mouseClick(history->tabBar(), Qt::LeftButton, {},
                      history->tabBar()->tabRect(static_cast<int>(HistoryTab::funds)).center());
    LedgerDealTile* depositRow = nullptr;
    QVERIFY(test::waitUntil(
        [&] {
          // Card and crypto deposits both have a row here, and the reference tells them apart. The
          // row must also be visible, because it is clicked below.
          for (LedgerDealTile* tile : history->fundsTiles()) {
            if (json::text(json::find(tile->row(), "referenceId")) == reference) depositRow = tile;
          }
          return depositRow != nullptr && depositRow->isVisible();
        },
        15'000));
    QCOMPARE(depositRow->look().label, QStringLiteral("Deposit"));
    QCOMPARE(depositRow->look().listAmount(), QStringLiteral("+100.00"));
    // The other account's rows stay in its own history.
    const QList<LedgerDealTile*> fundsRows = history->fundsTiles();
    // The account is recorded inside the row's metadata, which has to be parsed first. all_of is
    // also true for an empty list, but the deposit found above shows that there is at least one
    // row.
    QVERIFY(std::all_of(fundsRows.begin(), fundsRows.end(), [&](const LedgerDealTile* tile) {
      return json::text(json::find(parseMetadata(json::find(tile->row(), "metadata")), "forexAccountId")) == accountId;
    }));
    test::saveScreen(window_.get(), "e2e_7l_history_funds");
    QTest::mouseClick(depositRow, Qt::LeftButton);
    ForexLedgerDetailPage* ledgerDetail = nullptr;
    QVERIFY(test::waitUntil([&] { return (ledgerDetail = shown<ForexLedgerDetailPage>(window_.get())) != nullptr; }));
    QCOMPARE(ledgerDetail->title(), QStringLiteral("Deposit Details"));
    QCOMPARE(ledgerDetail->amountText(), QStringLiteral("+$100.00"));
    test::saveScreen(window_.get(), "e2e_7m_ledger_detail");
    PageStack::popFrom(ledgerDetail);
    QVERIFY(test::waitUntil([&] { return shown<ForexLedgerDetailPage>(window_.get()) == nullptr; }));
    // The profile tab, through the shell's navigation: the LIVE account's band and
    // figures, then Edit Profile changes the last name and the header follows.
    QAbstractButton* profileDestination = home->bottomBar() ? home->bottomBar()->item(4)
                                          : home->sidebar() ? home->sidebar()->destination(4)
                                                            : home->rail()->destination(4);
    // The window has been widened since the bottom bar was used, so the button is taken from
    // whichever navigation exists: bar, sidebar or rail. In each of them destination 4 is the
    // profile.
    QVERIFY(profileDestination);
    QTest::mouseClick(profileDestination, Qt::LeftButton);
    auto* profileTab = qobject_cast<ProfilePage*>(home->pageFor(QStringLiteral("profile")));
    QVERIFY(profileTab);
    QVERIFY(profileTab->isVisible());
    const ForexAccount liveAccount = *session->activeAccount();
    QCOMPARE(liveAccount.type.toUpper(), QStringLiteral("LIVE"));
    QVERIFY(test::waitUntil(
        [&] {
          // Only the beginning is compared, up to "1:", so the test does not fix the account's
          // leverage.
          return profileTab->accountBand()->label().startsWith("TRADING ACCOUNT \u00B7 " + liveAccount.accountId +
                                                               " (LIVE 1:");
        },
        15'000));
    const auto profileLine = [&](const QString& label) {
      for (const ProfileSummaryLine& line : profileTab->summaryShown()) {
        if (line.label == label) return line.value;
      }
      return QString();
    };
    // Both tabs are read again on each poll, so the comparison succeeds as soon as the two show
    // the same balance, whichever is updated first.
    QVERIFY(test::waitUntil(
        [&] { return profileLine(QStringLiteral("Balance:")) == shownBalance() + " " + liveAccount.currency; },
        15'000));
    QVERIFY(!profileLine(QStringLiteral("Equity:")).isEmpty());
    QVERIFY(!profileLine(QStringLiteral("Free margin:")).isEmpty());
    // The position was closed above: no floating profit line.
    QVERIFY(session->openPositions().isEmpty());
    // Held in a local because the two iterators must come from one list. Calling summaryShown()
    // once for the start and once for the end could give two different copies. The other steps
    // keep their rows and tiles in locals for the same reason.
    const QList<ProfileSummaryLine> profileLines = profileTab->summaryShown();
    QVERIFY(std::none_of(profileLines.cbegin(), profileLines.cend(),
                         [](const ProfileSummaryLine& line) { return line.label.startsWith("Floating P/L"); }));
    QVERIFY(profileTab->depositButton()->isVisible());
    test::saveScreen(window_.get(), "e2e_7e_profile_tab");
    // The menu under the account: each row pushes its page on the window's page stack.
    ProfileMenu* menu = profileTab->menu();
    QVERIFY(menu);
    // Clicks a menu row and returns the page it opened. The page has to be on the stack when the
    // click returns, exactly one level deeper; otherwise the result is null. A null also passes
    // through the callers' qobject_cast, so their one QVERIFY covers both a missing page and one
    // of the wrong type.
    const auto openRow = [&](ProfileMenuAction action) -> QWidget* {
      const int depth = pages->depth();
      QTest::mouseClick(menu->row(action), Qt::LeftButton);
      return pages->depth() == depth + 1 ? pages->top() : nullptr;
    };
    // The order of the conditions matters: the page must be on top before pop() is called, so a
    // wrong page is not taken off by mistake. Afterwards the pointer is used for a comparison of
    // addresses and is not dereferenced, since the page may be gone.
    const auto goBack = [&](QWidget* page) {
      const int depth = pages->depth();
      return pages->top() == page && pages->pop() && pages->depth() == depth - 1 && pages->top() != page;
    };
    auto* edit = qobject_cast<EditProfilePage*>(openRow(ProfileMenuAction::editProfile));
    QVERIFY(edit);
    // The form is filled when the profile has arrived. Typing before that would risk having the
    // new last name overwritten by the loaded one.
    QVERIFY(test::waitUntil([&] { return !edit->text(EditProfileField::firstName).isEmpty(); }, 15'000));
    auto* lastName = named<QLineEdit>(edit, "lastName");
    lastName->setFocus();
    lastName->selectAll();
    QTest::keyClicks(lastName, QStringLiteral("Lovelace"));
    test::saveScreen(window_.get(), "e2e_7f_edit_profile");
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    // Saving closes the page by itself. The pointer is merely compared here, so it does no harm if
    // the page has already been destroyed.
    QVERIFY(test::waitUntil([&] { return pages->top() != edit; }, 15'000));
    QVERIFY(test::waitUntil([&] { return profileTab->titleText().endsWith(QStringLiteral(" Lovelace")); }, 15'000));
    QVERIFY(profileTab->identity().displayName.endsWith(QStringLiteral(" Lovelace")));
    test::saveScreen(window_.get(), "e2e_7g_profile_renamed");
    // Identity verification from the header's badge: the dashboard; "Start level" of
    // level 1 opens its form, filled through its controls with a document chosen through
    // the picker and uploaded; after the submission the dashboard loads again and lists
    // the pending application, whose tile opens it read-only.
    QCOMPARE(profileTab->identity().badge.text, QStringLiteral("VERIFY ID"));
    // The upload needs a real image file, so a small PNG is drawn, encoded into memory through the
    // buffer and written to a temporary file whose path the picker hands out.
    QImage scan(64, 40, QImage::Format_RGB32);
    scan.fill(QColor(40, 90, 160));
    QByteArray scanBytes;
    QBuffer scanBuffer(&scanBytes);
    QVERIFY(scanBuffer.open(QIODevice::WriteOnly) && scan.save(&scanBuffer, "PNG"));
    const QString scanPath = test::writeTempFile(scanBytes, QStringLiteral("passport.png"));
    // Takes the place of the system's file dialog, which the test cannot operate. The path is
    // captured by value because the picker is called later, from the form. It stays installed
    // until the form has been submitted and is then replaced with an empty one.
    setPlatformImagePicker(
        [scanPath](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(scanPath); });
    const int depthBeforeKyc = pages->depth();
    QTest::mouseClick(profileTab->kycBadge(), Qt::LeftButton);
    auto* dashboard = qobject_cast<KycPage*>(pages->top());
    QVERIFY(dashboard);
    QVERIFY(test::waitUntil([&] { return dashboard->view() == KycPage::View::dashboard; }, 15'000));
    QVERIFY(dashboard->applicationTiles().isEmpty());
    const QList<KycLevelCard*> levelCards = dashboard->levelCards();
    QVERIFY(!levelCards.isEmpty());
    // A copy, because the dashboard loads again after the submission and may build new cards. The
    // id and the name are compared further down, when the card it came from need not exist any
    // more.
    const KycLevelEntity levelOne = levelCards[0]->state().level;
    QCOMPARE(levelOne.level, qint64(1));
    QVERIFY(levelCards[0]->button(QStringLiteral("Start level")));
    test::saveScreen(window_.get(), "e2e_7h1_kyc_dashboard");
    levelCards[0]->button(QStringLiteral("Start level"))->click();
    auto* kycPage = qobject_cast<KycLevelApplicationPage*>(pages->top());
    QVERIFY(kycPage);
    QCOMPARE(kycPage->form()->level().id, levelOne.id);
    // The search starts at the form's own page. The edit profile page also has a field named
    // "lastName", so a search from the window could end up in the wrong form.
    test::type(named<QLineEdit>(kycPage, "firstName"), QStringLiteral("Demo"));
    test::type(named<QLineEdit>(kycPage, "lastName"), QStringLiteral("Trader"));
    QTest::mouseClick(named<QWidget>(kycPage, "dateOfBirth"), Qt::LeftButton);
    KycDatePickerPanel* datePanel = nullptr;
    // The date panel is looked up from the window, as it opens over the page and need not be one
    // of its children. The form takes the chosen day as ISO text, so 15 June 1990 becomes
    // "1990-06-15".
    QVERIFY(test::waitUntil([&] { return (datePanel = window_->findChild<KycDatePickerPanel*>()) != nullptr; }));
    datePanel->calendar()->setSelectedDate(QDate(1990, 6, 15));
    datePanel->okButton()->click();
    QVERIFY(test::waitUntil([&] { return kycPage->form()->value("dateOfBirth") == Json("1990-06-15"); }));
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so the
    // test emits it itself to choose the first country.
    emit named<QComboBox>(kycPage, "country")->activated(0);
    named<QRadioButton>(kycPage, "taxResident/no")->click();
    test::type(named<QLineEdit>(kycPage, "identity__sub__documentNumber"), QStringLiteral("C01X00T47"));
    named<QPushButton>(kycPage, "identity::front")->click();
    // The upload runs on its own after the click. The form has a "front" entry once it is done,
    // and the value is the address the backend gave the file, not the local path. Submitting
    // earlier would send the application without its document.
    QVERIFY(test::waitUntil([&] { return kycPage->form()->value("identity").contains("front"); }, 15'000));
    const QString documentUrl = json::text(json::find(kycPage->form()->value("identity"), "front"));
    QVERIFY(documentUrl.startsWith(sim_->server().baseUrl() + "/uploads/kyc/"));
    named<QCheckBox>(kycPage, "confirm")->click();
    test::saveScreen(window_.get(), "e2e_7h2_kyc_form");
    named<QPushButton>(kycPage, "submit")->click();
    QVERIFY(test::waitUntil([&] { return pages->top() == dashboard; }, 15'000));
    setPlatformImagePicker({});
    // Read straight from the simulated backend, past the client, to show that one application with
    // the entered values and the uploaded document has really arrived.
    const Json kycApplications = sim_->kyc().applicationsOf(sim_->demoUserId());
    QCOMPARE(kycApplications.size(), std::size_t(1));
    QCOMPARE(json::text(json::find(kycApplications[0], "status")), QStringLiteral("PENDING"));
    const Json* sentFields = json::find(kycApplications[0], "data");
    QVERIFY(sentFields);
    QCOMPARE(json::text(json::find(*json::find(*sentFields, "identity"), "front")), documentUrl);
    QCOMPARE(json::text(json::find(*sentFields, "dateOfBirth")), QStringLiteral("1990-06-15"));
    // Cutting off the common start leaves the name under which the backend keeps the file: an
    // address ending in /uploads/kyc/a.png gives "a.png". The check shows that the address leads
    // to a stored document.
    QVERIFY(sim_->kyc().document(documentUrl.mid((sim_->server().baseUrl() + "/uploads/kyc/").size())));
    // The dashboard is on top again before its new data is there, so the view and the number of
    // tiles are polled together. Reading the first tile below is valid only after this.
    QVERIFY(test::waitUntil(
        [&] { return dashboard->view() == KycPage::View::dashboard && dashboard->applicationTiles().size() == 1; },
        15'000));
    KycApplicationTile* pendingTile = dashboard->applicationTiles()[0];
    QCOMPARE(pendingTile->title(), levelOne.name);
    QCOMPARE(pendingTile->statusText(), QStringLiteral("Pending Review"));
    QCOMPARE(dashboard->statusCard()->title(), QStringLiteral("Review in progress"));
    test::saveScreen(window_.get(), "e2e_7h3_kyc_submitted");
    QTest::mouseClick(pendingTile, Qt::LeftButton);
    auto* applicationPage = qobject_cast<KycApplicationDetailPage*>(pages->top());
    QVERIFY(applicationPage);
    QCOMPARE(applicationPage->statusTitle(), QStringLiteral("Pending Review"));
    QVERIFY(applicationPage->rows().contains(std::pair(QStringLiteral("DATEOFBIRTH"), QStringLiteral("1990-06-15"))));
    test::saveScreen(window_.get(), "e2e_7h4_kyc_application");
    QVERIFY(goBack(applicationPage));
    QVERIFY(goBack(dashboard));
    QCOMPARE(pages->depth(), depthBeforeKyc);
    // The menu's row opens the same dashboard.
    QWidget* kycFromRow = openRow(ProfileMenuAction::kyc);
    QVERIFY(qobject_cast<KycPage*>(kycFromRow));
    QVERIFY(goBack(kycFromRow));
    // The trading accounts page opens from its row and goes back.
    QWidget* wallet = openRow(ProfileMenuAction::wallet);
    QVERIFY(qobject_cast<ForexWalletPage*>(wallet));
    QVERIFY(goBack(wallet));
    // Two-factor sign-in through the security page, from its row, and its wizard.
    QVERIFY(!menu->row(ProfileMenuAction::twoFactor)->badgeColor());
    auto* security = qobject_cast<SecurityPage*>(openRow(ProfileMenuAction::security));
    QVERIFY(security);
    // A score above zero is the sign that the overview has been loaded. Without this wait, the
    // check that two-factor sign-in is off could pass on values that have not been fetched yet.
    QVERIFY(test::waitUntil([&] { return security->overview().score > 0; }, 15'000));
    QVERIFY(!security->overview().twoFactorEnabled);
    QTest::mouseClick(security->twoFactorRow(), Qt::LeftButton);
    auto* wizard = qobject_cast<TwoFactorSetupPage*>(pages->top());
    QVERIFY(wizard);
    // Waits for the wizard to reach a step and for the slide between the steps to end, so that the
    // next click meets controls at rest. As a lambda with a result it leaves the QVERIFY to the
    // caller, which keeps the failing step's line in the report.
    const auto onStep = [&](int step) {
      return test::waitUntil([&] { return wizard->model()->step() == step && !wizard->isSliding(); }, 15'000);
    };
    QTest::mouseClick(wizard->methodCard(0), Qt::LeftButton);  // authenticator app
    wizard->continueButton()->click();
    QVERIFY(onStep(TwoFactorSetupModel::setUp));
    QVERIFY(!wizard->model()->qrImage().isNull());
    test::saveScreen(window_.get(), "e2e_7_two_factor_qr");
    wizard->setUpButton()->click();
    QVERIFY(onStep(TwoFactorSetupModel::verify));
    const QString code = sim_->demoTwoFactorCode();
    // The boxes take one character each: of a code "482913", box 0 gets "4" and box 1 gets "8".
    // The code comes from the backend, which will also check it.
    for (int i = 0; i < code.size(); ++i) test::type(wizard->codeBox(i), code.mid(i, 1));
    wizard->verifyButton()->click();
    QVERIFY(onStep(TwoFactorSetupModel::done));
    test::saveScreen(window_.get(), "e2e_8_two_factor_enabled");
    wizard->completeButton()->click();
    QVERIFY(test::waitUntil([&] { return pages->top() == security; }));
    QVERIFY(test::waitUntil([&] { return security->overview().twoFactorEnabled; }, 15'000));
    test::saveScreen(window_.get(), "e2e_9_security_two_factor_on");
    QVERIFY(goBack(security));
    // The menu's two-factor row now says so; its page opens and goes back.
    QVERIFY(test::waitUntil(
        [&] { return menu->row(ProfileMenuAction::twoFactor)->badgeText() == QStringLiteral("ENABLED"); }, 15'000));
    test::saveScreen(window_.get(), "e2e_9a_profile_menu");
    QWidget* twoFactorPage = openRow(ProfileMenuAction::twoFactor);
    QVERIFY(qobject_cast<TwoFactorSetupPage*>(twoFactorPage));
    QVERIFY(goBack(twoFactorPage));

    // The theme row switches the window's theme, and back.
    const bool wasDark = AppThemeHost::instance().current().isDark();
    Mt5ProfileRow* themeRow = menu->row(ProfileMenuAction::theme);
    QTest::mouseClick(themeRow, Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return AppThemeHost::instance().current().isDark() != wasDark; }));
    // The switch in the row stands for dark. Starting from light, wasDark is false, so the test
    // waits for a dark theme and then for a checked switch. The second click restores the starting
    // theme for the screens saved later.
    QVERIFY(test::waitUntil([&] { return themeRow->toggle()->isChecked() != wasDark; }));
    test::saveScreen(window_.get(), "e2e_9b_profile_theme_switched");
    QTest::mouseClick(themeRow, Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return AppThemeHost::instance().current().isDark() == wasDark; }));

    // The notification preferences save one changed switch.
    auto* notificationsPage = qobject_cast<NotificationsPage*>(openRow(ProfileMenuAction::notifications));
    QVERIFY(notificationsPage);
    // Reads the stored preference from the simulated backend. There are three outcomes: on, off,
    // and empty when the profile has no such setting or it is not a boolean. The profile is kept
    // in a local because json::find returns pointers into it.
    const auto savedSms = [&]() -> std::optional<bool> {
      const Json profile = sim_->users().profile(sim_->demoUserId());
      const Json* settings = json::find(profile, "settings");
      const Json* sms = settings ? json::find(*settings, "sms") : nullptr;
      return sms && sms->is_boolean() ? std::optional<bool>(sms->get<bool>()) : std::nullopt;
    };
    const bool smsBefore = notificationsPage->row(1)->value();
    QTest::mouseClick(notificationsPage->row(1), Qt::LeftButton);
    QCOMPARE(notificationsPage->row(1)->value(), !smsBefore);
    // Compared with the new value and not with the old one, because the backend may have nothing
    // stored yet, and an empty value has to pass here as well.
    QVERIFY(savedSms() != std::optional<bool>(!smsBefore));  // nothing sent before "Save"
    notificationsPage->saveButton()->click();
    QVERIFY(test::waitUntil([&] { return savedSms() == std::optional<bool>(!smsBefore); }, 15'000));
    // Saved: the page closes itself.
    QVERIFY(test::waitUntil([&] { return pages->top() != notificationsPage; }));

    // News from its row: the page shows the stand-in's latest articles, and
    // a tap hands the article's address to the browser.
    QStringList opened;
    // Records the address instead of starting a browser and returns true to report it as opened.
    // The comparison below is with a list of one, so an article opened twice by a single click
    // would fail.
    UrlOpener::setPlatformForTesting([&](const QUrl& url) {
      opened.append(url.toString());
      return true;
    });
    auto* newsPage = qobject_cast<NewsPage*>(openRow(ProfileMenuAction::news));
    QVERIFY(newsPage);
    const int canned = int(news_->articles().size());
    QVERIFY(test::waitUntil([&] { return newsPage->list()->cards().size() == canned; }, 15'000));
    NewsItem* firstCard = newsPage->list()->cards().first();
    QCOMPARE(firstCard->news().title, QStringLiteral("Bitcoin rally lifts the market above last week's high"));
    // The article's picture is loaded separately from its text, so the card is waited for again
    // before the screen is saved.
    QVERIFY(test::waitUntil([&] { return firstCard->picture() == NewsItem::Picture::shown; }, 15'000));
    test::saveScreen(window_.get(), "e2e_5h_news");
    QTest::mouseClick(firstCard, Qt::LeftButton, {}, QPoint(30, firstCard->height() - 16));
    QCOMPARE(opened, QStringList({"https://news.example.com/articles/1001"}));
    QVERIFY(goBack(newsPage));
    // The support desk from its row. Live chat from its button: the backend gets or creates the user's session,
    // a question about a withdrawal gets the canned wallet reply, and the end button
    // closes the chat at once while the backend ends the session.
    const int depthBefore = pages->depth();
    auto* desk = qobject_cast<SupportTicketsPage*>(openRow(ProfileMenuAction::support));
    QVERIFY(desk);
    // Both views mean that loading is over, and the step does not depend on whether the user
    // already has entries. The desk's buttons are used after that.
    QVERIFY(test::waitUntil(
        [&] { return desk->currentView() == desk->emptyView() || desk->currentView() == desk->listView(); }, 15'000));
    QTest::mouseClick(desk->liveChatButton(), Qt::LeftButton);
    auto* chat = qobject_cast<LiveChatPage*>(pages->top());
    QVERIFY(chat);
    QVERIFY(test::waitUntil([&] { return chat->currentBody() == chat->sessionView(); }, 15'000));
    QCOMPARE(chat->header()->title()->text(), QStringLiteral("Connecting..."));
    chat->input()->textBox()->setFocus();
    chat->input()->textBox()->setText(QStringLiteral("How long does a withdrawal to my bank take?"));
    QTest::keyClick(chat->input()->textBox(), Qt::Key_Return);
    // The two bubbles are the user's question and the reply to it. The last one must be the reply,
    // which the checks on its sender and text confirm.
    QVERIFY(test::waitUntil([&] { return chat->messageList()->bubbles().size() == 2; }, 15'000));
    ChatMessageBubble* reply = chat->messageList()->bubbles().last();
    QVERIFY(reply->isSystem());
    QVERIFY(reply->message().text.startsWith(QStringLiteral("I understand you need help with your wallet.")));
    const auto chatHeld = sim_->support().liveChatMessages(sim_->demoUserId());
    // The backend's list is expected to hold the question alone. A message sent twice would show
    // here even if the chat displayed it once.
    QCOMPARE(chatHeld.size(), 1u);
    QCOMPARE(chatHeld.front(), QStringLiteral("How long does a withdrawal to my bank take?"));
    // New bubbles slide into place; an offset of 0 means that this one has come to rest, so the
    // saved screen does not catch it halfway.
    QVERIFY(test::waitUntil([&] { return reply->slideOffset() == 0; }, 5'000));
    test::saveScreen(window_.get(), "e2e_5c_live_chat");
    QTest::mouseClick(chat->header()->endButton(), Qt::LeftButton);
    // No wait here: the page must close within the click and not after the backend's answer. The
    // end of the session on the server's side is polled on the next line.
    QCOMPARE(pages->top(), desk);
    QVERIFY(test::waitUntil([&] { return sim_->support().endedLiveChats(sim_->demoUserId()) == 1; }, 15'000));

    // A ticket made through the creation page shows as a new row; the row opens its
    // thread, a reply goes out, and the agent's answer arrives over the ticket socket.
    QTest::mouseClick(desk->createButton(), Qt::LeftButton);
    auto* form = qobject_cast<CreateTicketPage*>(pages->top());
    QVERIFY(form);
    const QString subject = QStringLiteral("Withdrawal to my bank is still pending");
    test::type(form->subjectField(), subject);
    form->priorityBox()->setCurrentIndex(2);
    test::type(form->tagField(), QStringLiteral("withdrawal"));
    // Return turns the typed text into a tag; without it the word would remain mere input in the
    // field.
    QTest::keyClick(form->tagField(), Qt::Key_Return);
    form->messageField()->setPlainText(
        QStringLiteral("I asked for a withdrawal of 250 USD on Monday; it is still pending."));
    test::saveScreen(window_.get(), "e2e_5i_create_ticket");
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return pages->top() == desk; }, 15'000));
    // Compared as a whole list, so the ticket must have been created exactly once and be the only
    // one this user has.
    QCOMPARE(sim_->support().ticketSubjects(sim_->demoUserId()), std::vector<QString>({subject}));
    TicketCard* row = nullptr;
    // The subject alone is not relied on: a card of the desk can be of another type than a ticket,
    // so the type is compared too. The row is kept for the click below once it has been found.
    QVERIFY(test::waitUntil(
        [&] {
          for (TicketCard* card : desk->cards()) {
            if (card->ticket().subject == subject && card->ticket().type == TicketType::ticket) row = card;
          }
          return row != nullptr;
        },
        15'000));
    test::saveScreen(window_.get(), "e2e_5j_support_tickets");
    QTest::mouseClick(row, Qt::LeftButton);
    auto* thread = qobject_cast<TicketDetailPage*>(pages->top());
    QVERIFY(thread);
    QVERIFY(test::waitUntil([&] { return thread->currentView() != thread->loadingView(); }, 15'000));
    QCOMPARE(thread->thread()->bubbles().size(), 1);
    thread->replyBox()->setText(QStringLiteral("The transfer reference is WD-2291."));
    QTest::mouseClick(thread->sendButton(), Qt::LeftButton);
    // Three bubbles are the ticket's opening message, the reply just sent and the agent's answer.
    // Testing the last one's sender as well keeps a repeated copy of the user's own reply from
    // passing as the answer.
    const auto agentAnswered = [&] {
      const auto bubbles = thread->thread()->bubbles();
      return bubbles.size() == 3 && bubbles.last()->message().isFromAgent();
    };
    QVERIFY(test::waitUntil(agentAnswered, 15'000));
    ChatMessageBubble* answer = thread->thread()->bubbles().last();
    QVERIFY(answer->message().text.contains(QStringLiteral("WD-2291")));
    QVERIFY(test::waitUntil([&] { return answer->slideOffset() == 0; }, 5'000));
    test::saveScreen(window_.get(), "e2e_5k_support_thread");
    // Two pages are still open, the thread and the desk below it. After both are taken off, the
    // depth must equal the one noted before the desk was opened, which shows that chat and
    // creation page left nothing behind.
    QVERIFY(pages->pop());
    QVERIFY(pages->pop());
    QCOMPARE(pages->depth(), depthBefore);

    // Sign out through the menu's last row and its dialog: "Cancel" keeps the session;
    // "Sign Out" ends it at the backend and the window goes back to the welcome screen.
    const auto signOutDialog = [&] {
      // Clicks the menu's row and returns the dialog, or null if none appears in time; the callers
      // check it. It is called twice, as the first dialog is dismissed with "Cancel" and cannot be
      // used again.
      QTest::mouseClick(menu->row(ProfileMenuAction::signOut), Qt::LeftButton);
      ConfirmDialog* dialog = nullptr;
      return test::waitUntil([&] { return (dialog = shown<ConfirmDialog>(window_.get())) != nullptr; }) ? dialog
                                                                                                        : nullptr;
    };
    ConfirmDialog* dialog = signOutDialog();
    QVERIFY(dialog);
    test::saveScreen(window_.get(), "e2e_9d_sign_out_dialog");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return shown<ConfirmDialog>(window_.get()) == nullptr; }));
    QCoreApplication::processEvents();  // the answer reaches the menu
    QVERIFY(shown<HomePage>(window_.get()));
    QVERIFY(session->activeAccount().has_value());
    dialog = signOutDialog();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return shown<WelcomePage>(window_.get()) != nullptr; }, 15'000));
    QVERIFY(!shown<HomePage>(window_.get()));
    // Unlike the check above, findChild also finds hidden widgets. The signed-in pages must
    // therefore have been destroyed, not just hidden, so that nothing of the old session stays in
    // the window.
    QVERIFY(!window_->findChild<ProfilePage*>());
    test::saveScreen(window_.get(), "e2e_6_signed_out");
  }

 private:
  // Declared first and so destroyed last: the folder is removed after the members that may still
  // have files in it.
  QTemporaryDir dataDir_;
  // Shared with the factory's lambda, so the keys live until both this member and the factory have
  // let go of them.
  std::shared_ptr<InMemoryKeyProvider> keyring_;
  // The test reads it directly to see what has reached the server, beside its role as the client's
  // backend. It must outlive the window and the services, which talk to it until cleanupTestCase
  // has released them.
  std::unique_ptr<SimBackend> sim_;
  std::unique_ptr<backend::SimNewsService> news_;
  // Null until initTestCase has taken over the started window, and null again after
  // cleanupTestCase. The pages and sheets found in the steps belong to its tree and must not be
  // deleted by the test.
  std::unique_ptr<QWidget> window_;
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its meta-object
// code is included at the end of the file. Qt Test finds the private slots through it.
QV_TEST_MAIN_GUI(EndToEndTest)
#include "end_to_end_test.moc"
