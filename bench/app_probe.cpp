// qv_app_probe: the client process that bench_app_footprint measures, started as
// the program's own main starts it. Besides the lines of probe_report.h it prints
//   window-built <epoch ms>   when start-up has returned the first window
//   window-shown <epoch ms>   when that window's show() has returned
//   home-shell <epoch ms>     when the signed-in tree is on screen
// and its hold time starts then, or at once with --signed-out. With
// --open-payment it walks from the trade tab to the payment page instead of
// holding (walkToPaymentPage); with --payment-round-trip it holds on the quotes
// tab before and after a payment page (paymentRoundTrip).
// Usage:
//   qv_app_probe client --config FILE [--email E --password P] [--symbols A,B,...] [--hold-ms N]
//                       [--keyring-file F] [--signed-out] [--idle-after-ms N]
//                       [--open-payment] [--deposit-pause-ms N] [--payment-round-trip]
// --keyring-file plays the user's keyring with a file of the run's own (this
// machine may have no keyring), so that a second run finds the first one's session.
#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <algorithm>

#include "app/app_startup.h"
#include "app/diagnostics.h"
#include "app/font_config_warmup.h"
#include "app/start_marks.h"
#include "core/async/detached.h"
#include "core/storage/store_key_provider.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/platform_web_view.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/forex/presentation/pages/payment_web_view_page.h"
#include "features/home/presentation/pages/home_page.h"
#include "injection/service_registry.h"
#include "probe_report.h"

namespace {

// The signed-in tree is on screen once the home shell shows its tabs (the first
// settings answer has come).
bool homeShellShown() {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* home = qobject_cast<qv::HomePage*>(w);
    if (home && home->isVisible() && !home->isPreparing()) return true;
  }
  return false;
}

template <class W>
W* shownWidget(QWidget* root) {
  for (W* w : root->findChildren<W*>()) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

// Whether the payment page's browser is up (its page in, or its notice shown), or
// the page has gone already (the simulated deposit settles after 5 s: its poll may
// end the page first); `seen` keeps that the page was shown. Once settled, prints
//   payment-browser <0|1>    whether a browser was built (else its panel shows)
bool paymentPageSettled(QWidget* window, bool& seen) {
  auto* payment = shownWidget<qv::PaymentWebViewPage>(window);
  qv::PlatformWebView* view = payment ? payment->webView() : nullptr;
  seen = seen || payment;
  const bool ended = seen && !payment;
  if (!ended && (!view || !(view->errorText() || (view->hasController() && !payment->model()->isLoading())))) {
    return false;
  }
  probe::report("payment-browser", view && view->hasController() ? 1 : 0);
  return true;
}

// From the trade tab's DEPOSIT to the gateway's page: presses DEPOSIT, then the
// deposit page's submit `pauseMs` after its amounts are in, and waits for the
// gateway page in the browser (its load ended; the simulated gateway's host serves
// nothing, so it fails) and one second of the browser on screen. Prints
//   payment-open-ms <ms>     from DEPOSIT to the gateway page
//   payment-stall-ms <ms>    the interface thread's longest stall over all of it
// and ends the program.
void walkToPaymentPage(QWidget* window, int pauseMs) {
  auto* home = shownWidget<qv::HomePage>(window);
  home->navigateToTab(QStringLiteral("trade"));
  auto* book = qobject_cast<qv::ForexTradeBookPage*>(home->pageFor(QStringLiteral("trade")));
  auto* stalls = new probe::StallWatch;
  auto* poll = new QTimer(qApp);
  poll->setInterval(5);
  struct Walk {
    int step = 0;
    double pressedAt = 0;
    double stepAt = 0;
    bool paymentSeen = false;
  };
  auto walk = std::make_shared<Walk>();
  QObject::connect(poll, &QTimer::timeout, [=] {
    const double now = probe::epochMillis();
    switch (walk->step) {
      case 0:
        if (!book || !book->depositButton() || !book->depositButton()->isVisible()) return;
        stalls->start();
        walk->pressedAt = now;
        book->depositButton()->click();
        walk->step = 1;
        return;
      case 1: {
        auto* deposit = shownWidget<qv::ForexDepositPage>(window);
        if (!deposit || deposit->chips().isEmpty()) return;
        walk->stepAt = now;
        walk->step = 2;
        return;
      }
      case 2:
        if (now - walk->stepAt < pauseMs) return;
        shownWidget<qv::ForexDepositPage>(window)->submitButton()->click();
        walk->step = 3;
        return;
      case 3: {
        if (!paymentPageSettled(window, walk->paymentSeen)) return;
        walk->stepAt = now;
        std::printf("payment-open-ms %.2f\n", now - walk->pressedAt);
        walk->step = 4;
        return;
      }
      default:
        if (now - walk->stepAt < 1000) return;
        stalls->stop();
        std::printf("payment-stall-ms %.2f\n", stalls->longestMs());
        std::fflush(stdout);
        poll->stop();
        QCoreApplication::exit(0);
    }
  });
  poll->start();
}

// The quotes tab before and after a payment page: holds `holdMs` on the quotes tab
// (the watchlist streaming), walks to the payment page as walkToPaymentPage does,
// leaves it once its page is in (or failed), returns to the quotes tab and holds
// `holdMs` again. Prints, each over the last `idleMs` of its hold,
//   before-cpu-ms <ms>   before-rss-kb <kB>   after-cpu-ms <ms>   after-rss-kb <kB>
// and ends the program.
void paymentRoundTrip(QWidget* window, int holdMs, int idleMs) {
  auto* home = shownWidget<qv::HomePage>(window);
  home->navigateToTab(QStringLiteral("quotes"));
  auto* poll = new QTimer(qApp);
  poll->setInterval(5);
  struct Walk {
    int step = 0;
    double stepAt = 0;
    qint64 cpuAt = -1;
    bool paymentSeen = false;
  };
  auto walk = std::make_shared<Walk>();
  walk->stepAt = probe::epochMillis();
  // Holds on the quotes tab, then reports under `prefix`; true once done. The
  // measured window is the client's alone: the probe's poll, which wakes the
  // event loop 200 times a second (and looks through the whole window for the
  // deposit's outcome after the payment), sleeps through it and wakes at its end.
  auto hold = [walk, holdMs, idleMs, poll](double now, const char* prefix) {
    if (walk->cpuAt < 0 && now - walk->stepAt >= holdMs - idleMs) {
      walk->cpuAt = probe::processorMillis();
      poll->start(std::max(1, static_cast<int>(walk->stepAt + holdMs - now)));
      return false;
    }
    if (walk->cpuAt < 0 || now - walk->stepAt < holdMs) return false;
    probe::report((QByteArray(prefix) + "-cpu-ms").constData(), probe::processorMillis() - walk->cpuAt);
    probe::report((QByteArray(prefix) + "-rss-kb").constData(), probe::residentKilobytes());
    walk->cpuAt = -1;
    poll->start(5);
    return true;
  };
  QObject::connect(poll, &QTimer::timeout, [=] {
    const double now = probe::epochMillis();
    switch (walk->step) {
      case 0:
        if (!hold(now, "before")) return;
        home->navigateToTab(QStringLiteral("trade"));
        walk->step = 1;
        return;
      case 1: {
        // The trade tab's page is built on its first visit.
        auto* book = qobject_cast<qv::ForexTradeBookPage*>(home->pageFor(QStringLiteral("trade")));
        if (!book || !book->depositButton() || !book->depositButton()->isVisible()) return;
        book->depositButton()->click();
        walk->step = 2;
        return;
      }
      case 2: {
        auto* deposit = shownWidget<qv::ForexDepositPage>(window);
        if (!deposit || deposit->chips().isEmpty()) return;
        deposit->submitButton()->click();
        walk->step = 3;
        return;
      }
      case 3: {
        if (!paymentPageSettled(window, walk->paymentSeen)) return;
        walk->stepAt = now;
        walk->step = 4;
        return;
      }
      case 4: {
        if (now - walk->stepAt < 1000) return;
        if (auto* payment = shownWidget<qv::PaymentWebViewPage>(window)) {
          payment->model()->leave();
          return;
        }
        // Back to the quotes tab, the deposit page and its outcome closed.
        for (auto* dialog : window->findChildren<qv::ConfirmDialog*>()) dialog->dismiss();
        if (auto* stack = qv::PageStack::ofWindow(window)) stack->popToFirst();
        home->navigateToTab(QStringLiteral("quotes"));
        walk->stepAt = now;
        walk->step = 5;
        return;
      }
      default:
        // The deposit's outcome, shown once the account refresh has answered.
        for (auto* dialog : window->findChildren<qv::ConfirmDialog*>()) dialog->dismiss();
        if (!hold(now, "after")) return;
        poll->stop();
        QCoreApplication::exit(0);
    }
  });
  poll->start();
}

class KeyFileProvider : public qv::StoreKeyProvider {
 public:
  explicit KeyFileProvider(QString path) : path_(std::move(path)) {}
  QCoro::Task<Lookup> readKey() override {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) co_return Lookup{Status::missing, {}};
    co_return Lookup{Status::found, file.readAll()};
  }
  QCoro::Task<bool> writeKey(QByteArray key) override {
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) co_return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return file.write(key) == key.size();
  }

 private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  qv::startMark("main");
  qv::fontConfigWarmup::start();
  qv::installDiagnosticsSink();
  QApplication app(argc, argv);
  qv::windowSystemOpened();
  probe::reportNow("app-object");
  QApplication::setApplicationName(QStringLiteral("Quovana Dezivoz"));
  QApplication::setOrganizationName(QStringLiteral("Quovana"));

  QCommandLineParser parser;
  const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Configuration file."),
                                  QStringLiteral("file"));
  const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("Sign in as."), QStringLiteral("email"));
  const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                    QStringLiteral("password"));
  const QCommandLineOption symbols(QStringLiteral("symbols"), QStringLiteral("Symbols to stream."),
                                   QStringLiteral("list"));
  const QCommandLineOption hold(QStringLiteral("hold-ms"), QStringLiteral("Time before the memory reading."),
                                QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption keyring(QStringLiteral("keyring-file"), QStringLiteral("Stand-in keyring."),
                                   QStringLiteral("file"));
  const QCommandLineOption signedOut(QStringLiteral("signed-out"),
                                     QStringLiteral("Hold from the first window, without signing in."));
  const QCommandLineOption idleAfter(QStringLiteral("idle-after-ms"),
                                     QStringLiteral("Processor time is counted from this far into the hold."),
                                     QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption openPayment(QStringLiteral("open-payment"),
                                       QStringLiteral("Walk from the trade tab's DEPOSIT to the payment page."));
  const QCommandLineOption roundTrip(
      QStringLiteral("payment-round-trip"),
      QStringLiteral("Hold on the quotes tab, open and leave the payment page, hold again (paymentRoundTrip)."));
  const QCommandLineOption depositPause(QStringLiteral("deposit-pause-ms"),
                                        QStringLiteral("Time on the deposit page before its submit."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
  parser.addOptions(
      {config, email, password, symbols, hold, keyring, signedOut, idleAfter, openPayment, roundTrip, depositPause});
  parser.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("client"));
  parser.process(app);
  const QString mode = parser.positionalArguments().value(0);
  const int holdMs = parser.value(hold).toInt();
  const int idleAfterMs = parser.value(idleAfter).toInt();
  probe::FirstPaintWatch firstPaint;
  app.installEventFilter(&firstPaint);

  if (mode != QLatin1String("client")) {
    std::fprintf(stderr, "mode must be client (the bare window is qv_bare_window)\n");
    return 2;
  }

  if (parser.isSet(keyring)) {
    const QString keyFile = parser.value(keyring);
    qv::setPlatformKeyProviderFactory([keyFile](const QString&) { return std::make_shared<KeyFileProvider>(keyFile); });
  }
  auto started = qv::startApp(parser.value(config));
  if (started.configurationFailed) {
    std::fprintf(stderr, "configuration failed\n");
    return 3;
  }
  probe::reportNow("window-built");
  started.window->show();
  probe::reportNow("window-shown");

  if (parser.isSet(signedOut)) {
    // The reading is taken a hold time after the window shows, nobody signed in.
    probe::holdThenReport(holdMs, idleAfterMs);
    const int code = app.exec();
    qv::stopApp(started);
    return code;
  }
  if (parser.isSet(email)) {
    qv::registry().get<qv::AuthBloc>()->add(qv::AuthLoginRequested{parser.value(email), parser.value(password)});
  }
  const QStringList streamed = parser.value(symbols).split(u',', Qt::SkipEmptyParts);
  QTimer shellWatch;
  shellWatch.setInterval(5);
  QObject::connect(&shellWatch, &QTimer::timeout, [&] {
    if (!homeShellShown()) return;
    shellWatch.stop();
    probe::reportNow("home-shell");
    if (parser.isSet(openPayment)) {
      walkToPaymentPage(started.window.get(), parser.value(depositPause).toInt());
      return;
    }
    if (!streamed.isEmpty()) {
      qv::runDetached(qv::registry().get<qv::ForexWebSocketService>()->subscribePrices(streamed));
    }
    if (parser.isSet(roundTrip)) {
      paymentRoundTrip(started.window.get(), holdMs, holdMs - idleAfterMs);
      return;
    }
    probe::holdThenReport(holdMs, idleAfterMs);
  });
  shellWatch.start();
  const int code = app.exec();
  qv::stopApp(started);
  return code;
}
