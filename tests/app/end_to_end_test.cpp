// A trader's first minutes, end to end: the simulated backend on an ephemeral
// loopback port and the real client window started the way the program starts
// it (configuration file, registry, forex session, root view), with its real
// file stores in a folder of the test's own. The keyring is played in memory.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/app_startup.h"
#include "app/crypto_trading_app.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/store_key_provider.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/page_stack.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/mt5_order_ticket_model.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/home/presentation/widgets/custom_bottom_nav_bar.h"
#include "features/profile/presentation/models/two_factor_setup_model.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "injection/service_registry.h"
#include "sim_backend.h"
#include "support/test_support.h"

using namespace qv;
using backend::SimBackend;

namespace {

const QString kPassword = QStringLiteral("e2e-demo-pass-7Q");

template <class W>
W* shown(QWidget* root) {
  for (W* w : root->findChildren<W*>()) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dataDir_.isValid());
    // The stores' files go to the test's own folder.
    qputenv("XDG_DATA_HOME", dataDir_.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dataDir_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dataDir_.filePath(QStringLiteral("cache")).toUtf8());
    keyring_ = std::make_shared<InMemoryKeyProvider>();
    setPlatformKeyProviderFactory([keyring = keyring_](const QString&) { return keyring; });

    sim_ = std::make_unique<SimBackend>(SimBackend::Options{.demoPassword = kPassword, .seed = 7, .tickMs = 100});
    QVERIFY(sim_->start());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(sim_->server().port());
    auto started = startApp(test::writeTempConfig({{"baseUrl", base.toStdString()}}));
    QVERIFY(!started.configurationFailed);
    window_ = std::move(started.window);
    window_->resize(1280, 800);
    window_->show();
  }

  void cleanupTestCase() {
    window_.reset();
    setPlatformKeyProviderFactory({});
  }

  void tradersFirstMinutes() {
    // Signed out at first: the welcome screen.
    QVERIFY(test::waitUntil([&] { return shown<WelcomePage>(window_.get()) != nullptr; }, 15'000));
    test::saveScreen(window_.get(), "e2e_1_welcome");

    // Sign in as the demo user through the sign-in page.
    shown<WelcomePage>(window_.get())->signInButton()->click();
    LoginPage* login = nullptr;
    QVERIFY(test::waitUntil([&] { return (login = shown<LoginPage>(window_.get())) != nullptr; }));
    test::type(login->emailField(), QStringLiteral("demo@example.com"));
    test::type(login->passwordField(), kPassword);
    test::saveScreen(window_.get(), "e2e_2_sign_in");
    login->submitButton()->click();
    QVERIFY(test::waitUntil([&] { return shown<HomePage>(window_.get()) != nullptr; }, 15'000));
    QVERIFY(!shown<LoginPage>(window_.get()));

    auto& reg = registry();
    auto session = reg.get<ForexSession>();
    QVERIFY(test::waitUntil([&] { return session->activeAccount().has_value(); }, 15'000));
    test::saveScreen(window_.get(), "e2e_3_home");

    // Live prices move.
    auto socket = reg.get<ForexWebSocketService>();
    QList<double> prices;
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
    QVERIFY(test::waitUntil([&] { return home->bottomBar() && home->bottomBar()->isVisible(); }));
    const auto pill = [home] { return home->bottomBar() ? home->bottomBar()->shownText(2) : QString(); };
    QCOMPARE(pill(), QStringLiteral("Trade"));
    const QString accountId = session->activeAccount()->id;
    auto forex = reg.get<ForexService>();
    test::await(forex->createOrder(ForexOrderRequest{.accountId = accountId,
                                                     .symbol = QStringLiteral("EURUSD"),
                                                     .side = QStringLiteral("BUY"),
                                                     .type = QStringLiteral("MARKET"),
                                                     .lots = 0.10}));
    QVERIFY(test::waitUntil([&] { return session->openPositions().size() == 1; }, 15'000));
    const ForexPosition position = session->openPositions().first();
    QCOMPARE(position.symbol, QStringLiteral("EURUSD"));
    QVERIFY(test::waitUntil([&] { return pill() != QLatin1String("Trade"); }, 5'000));
    const QString firstPill = pill();
    QVERIFY(test::waitUntil([&] { return pill() != firstPill; }, 15'000));  // follows the ticks
    test::saveScreen(window_.get(), "e2e_4_position_open");

    // Close it: the pill goes back to "Trade".
    test::await(forex->closePosition(accountId, position.id));
    QVERIFY(test::waitUntil([&] { return session->openPositions().isEmpty(); }, 15'000));
    QVERIFY(test::waitUntil([&] { return pill() == QLatin1String("Trade"); }, 5'000));
    test::saveScreen(window_.get(), "e2e_5_position_closed");

    // A pending order through the order ticket over the window: "Buy Limit" below the ask, "PLACE".
    const ForexTerminalServices services{.session = session, .socket = socket, .service = forex};
    auto ticketClosed = showMt5OrderTicketSheet(window_.get(), services, QStringLiteral("EURUSD"));
    Mt5OrderTicketSheet* ticket = shown<Mt5OrderTicketSheet>(window_.get());
    QVERIFY(ticket);
    QVERIFY(test::waitUntil([&] { return ticket->model()->shownAsk().has_value(); }, 15'000));
    emit ticket->modeMenu()->activated(static_cast<int>(Mt5ExecMode::buyLimit));
    const double limitPrice = *ticket->model()->shownAsk() - 0.005;
    const QString limitText = QString::number(limitPrice, 'f', ticket->model()->digits());
    test::type(ticket->fieldEdit(Mt5TicketField::price), limitText);
    test::saveScreen(window_.get(), "e2e_5b_order_ticket");
    QTest::mouseClick(ticket->placeButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return shown<Mt5OrderTicketSheet>(window_.get()) == nullptr; }, 15'000));
    test::await(std::move(ticketClosed));
    const auto isTheLimit = [&](const ForexOrder& o) {
      return o.symbol == QLatin1String("EURUSD") && o.type == QLatin1String("LIMIT") &&
             o.side == QLatin1String("BUY") && o.price && QString::number(*o.price, 'f', 5) == limitText;
    };
    // The backend holds it as a pending order, and the session shows the backend's order.
    const QList<ForexOrder> held = test::await(forex->listOrders(accountId));
    QVERIFY(std::any_of(held.begin(), held.end(), isTheLimit));
    QVERIFY(test::waitUntil(
        [&] {
          const QList<ForexOrder> pending = session->pendingOrders();
          return std::any_of(pending.begin(), pending.end(), [&](const ForexOrder& o) {
            return isTheLimit(o) && !o.id.startsWith(QLatin1String("opt-ord-")) &&
                   std::any_of(held.begin(), held.end(), [&](const ForexOrder& h) { return h.id == o.id; });
          });
        },
        15'000));

    // Two-factor sign-in through the security page and its wizard. The page is
    // pushed on the window's page stack here; the profile tab's menu opens it.
    PageStack* pages = window_->findChild<PageStack*>();
    QVERIFY(pages);
    auto* security = new SecurityPage({reg.get<ProfileService>(), reg.get<ProfileBloc>(), reg.get<AuthBloc>(),
                                       [&reg] { return reg.get<TwoFactorSetupBloc>(); }});
    pages->push(security);
    QVERIFY(test::waitUntil([&] { return security->overview().score > 0; }, 15'000));
    QVERIFY(!security->overview().twoFactorEnabled);
    QTest::mouseClick(security->twoFactorRow(), Qt::LeftButton);
    auto* wizard = qobject_cast<TwoFactorSetupPage*>(pages->top());
    QVERIFY(wizard);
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
    for (int i = 0; i < code.size(); ++i) test::type(wizard->codeBox(i), code.mid(i, 1));
    wizard->verifyButton()->click();
    QVERIFY(onStep(TwoFactorSetupModel::done));
    test::saveScreen(window_.get(), "e2e_8_two_factor_enabled");
    wizard->completeButton()->click();
    QVERIFY(test::waitUntil([&] { return pages->top() == security; }));
    QVERIFY(test::waitUntil([&] { return security->overview().twoFactorEnabled; }, 15'000));
    test::saveScreen(window_.get(), "e2e_9_security_two_factor_on");
    pages->pop();

    // Sign out: back to the welcome screen.
    reg.get<AuthBloc>()->add(AuthLogoutRequested{});
    QVERIFY(test::waitUntil([&] { return shown<WelcomePage>(window_.get()) != nullptr; }, 15'000));
    QVERIFY(!shown<HomePage>(window_.get()));
    test::saveScreen(window_.get(), "e2e_6_signed_out");
  }

 private:
  QTemporaryDir dataDir_;
  std::shared_ptr<InMemoryKeyProvider> keyring_;
  std::unique_ptr<SimBackend> sim_;
  std::unique_ptr<QWidget> window_;
};

QV_TEST_MAIN_GUI(EndToEndTest)
#include "end_to_end_test.moc"
