// qv_app_probe: the client process that bench_app_footprint measures, started as
// the program's own main starts it. Besides the lines of probe_report.h it prints
//   window-built <epoch ms>   when start-up has returned the first window
//   window-shown <epoch ms>   when that window's show() has returned
//   home-shell <epoch ms>     when the signed-in tree is on screen
// and its hold time starts then, or at once with --signed-out. With
// --open-payment it walks from the trade tab to the payment page instead of
// holding (walkToPaymentPage); with --payment-round-trip it holds on the quotes
// tab before and after a payment page (paymentRoundTrip); with --escape-completed
// it walks on until the deposit's "Deposit Completed" shows and presses Escape on
// it (escapeDepositCompleted).
// Usage:
//   qv_app_probe client --config FILE [--email E --password P] [--symbols A,B,...] [--hold-ms N]
//                       [--keyring-file F] [--signed-out] [--idle-after-ms N]
//                       [--open-payment] [--deposit-pause-ms N] [--payment-round-trip]
//                       [--escape-completed] [--escape-after-ms N] [--visit-tabs A,B,...]
// --keyring-file plays the user's keyring with a file of the run's own (this
// machine may have no keyring), so that a second run finds the first one's session.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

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
#include "stall_sampler.h"

namespace {

// The application, timing what the interface thread does while asked: each event
// it hands out from the event loop that takes `kSlowEventMs` or more is kept with
// its receiver, what it cost the thread and, when it ran long, the stacks sampled
// in it (StallSampler), to name what a stall was spent on. A stall of the watch
// (StallWatch: its timer not served for `kStallMs` or more) is told with the
// events that ran in it, which together may hold the thread longer than any one.
class ProbeApplication : public QApplication {
 public:
  using QApplication::QApplication;

  static constexpr double kSlowEventMs = 15;
  static constexpr double kStallMs = 40;

  // Sets up the sampling (its thread, the unwinder's library) ahead of the watch,
  // which would otherwise count the set-up.
  void prepareTiming() {
    if (!sampler_) sampler_ = std::make_unique<probe::StallSampler>();
  }
  // On with the watch's first tick, off with its last (StallWatch::start, stop).
  void timeEvents(bool on) {
    prepareTiming();
    const double now = probe::epochMillis();
    if (!on && timing_ && now - timedFrom_ - lastTickAt_ >= kStallMs) {
      stalls_.append({now - timedFrom_ - lastTickAt_, lastTickAt_, sinceTick_});
    }
    timing_ = on;
    sampler_->watch(on);
    if (!on) return;
    slow_.clear();
    stalls_.clear();
    sinceTick_.clear();
    lastTickAt_ = 0;
    timedFrom_ = now;
  }
  // Longest first, for each stall of the watch:
  //   <ms> <ms after timing began> events <ms> (<n>) between-events <ms>
  // then the events of a millisecond or more that ran in it, longest first, each
  // "  <ms> <receiver class>(<object name>) <event type>".
  QStringList stalls() const {
    QList<Stall> sorted = stalls_;
    std::ranges::sort(sorted, std::greater<>{}, &Stall::ms);
    QStringList lines;
    for (Stall stall : sorted) {
      double inEvents = 0;
      for (const Part& part : stall.parts) inEvents += part.ms;
      lines.append(QStringLiteral("%1 %2 events %3 (%4) between-events %5")
                       .arg(stall.ms, 0, 'f', 1)
                       .arg(stall.at, 0, 'f', 1)
                       .arg(inEvents, 0, 'f', 1)
                       .arg(stall.parts.size())
                       .arg(std::max(0.0, stall.ms - inEvents), 0, 'f', 1));
      std::ranges::sort(stall.parts, std::greater<>{}, &Part::ms);
      for (const Part& part : stall.parts) {
        lines.append(QStringLiteral("  %1 %2").arg(part.ms, 0, 'f', 1).arg(part.what));
      }
    }
    return lines;
  }
  // Slowest first, one line each:
  //   <ms> <ms after timing began> <receiver class>(<object name>) <event type> <cost>
  //   <ms> <ms after timing began> between-events <cost>
  // (<cost>: cpu <ms> waits <n> preempted <n> queued <ms> page-reads <n>)
  // then, for one sampled, its stacks, each frame on a line of its own.
  QStringList slowEvents() const {
    QList<Slow> sorted = slow_;
    for (const probe::StallSampler::Gap& gap : sampler_->gaps()) {
      sorted.append({gap.ms,
                     QStringLiteral("%1 %2 between-events %3")
                         .arg(gap.ms, 0, 'f', 1)
                         .arg(gap.atMs, 0, 'f', 1)
                         .arg(costText(gap.cost)),
                     gap.tag});
    }
    std::ranges::sort(sorted, std::greater<>{}, &Slow::ms);
    QStringList lines;
    for (const Slow& slow : sorted) {
      lines.append(slow.line);
      for (const QString& frame : sampler_->describe(slow.event)) lines.append(QStringLiteral("  ") + frame);
    }
    return lines;
  }

  static QString costText(const probe::StallSampler::Cost& cost) {
    return QStringLiteral("cpu %1 waits %2 preempted %3 queued %4 page-reads %5")
        .arg(cost.cpuMs, 0, 'f', 1)
        .arg(cost.waits)
        .arg(cost.preempted)
        .arg(cost.queuedMs, 0, 'f', 1)
        .arg(cost.pageReads);
  }

  bool notify(QObject* receiver, QEvent* event) override {
    // Other threads' events come through here too: only the interface thread's count.
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    if (!timing_ || depth_ > 0) {
      ++depth_;
      const bool done = QApplication::notify(receiver, event);
      --depth_;
      return done;
    }
    // What a receiver deleted by its own event was must be read before.
    const QString what = QStringLiteral("%1(%2) %3")
                             .arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName())
                             .arg(static_cast<int>(event->type()));
    const double at = probe::epochMillis() - timedFrom_;
    if (receiver->objectName() == QLatin1String(probe::StallWatch::kTimerName)) {
      if (lastTickAt_ >= 0 && at - lastTickAt_ >= kStallMs) stalls_.append({at - lastTickAt_, lastTickAt_, sinceTick_});
      sinceTick_.clear();
      lastTickAt_ = at;
    }
    QElapsedTimer clock;
    clock.start();
    const quint64 number = sampler_->enter();
    ++depth_;
    const bool done = QApplication::notify(receiver, event);
    --depth_;
    const probe::StallSampler::Cost cost = sampler_->leave();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (ms >= 1) sinceTick_.append({ms, what});
    if (timing_ && ms >= kSlowEventMs) {
      slow_.append(
          {ms, QStringLiteral("%1 %2 %3 %4").arg(ms, 0, 'f', 1).arg(at, 0, 'f', 1).arg(what, costText(cost)), number});
    }
    return done;
  }

 private:
  struct Slow {
    double ms = 0;
    QString line;
    quint64 event = 0;
  };
  struct Part {
    double ms = 0;
    QString what;
  };
  struct Stall {
    double ms = 0;
    double at = 0;
    QList<Part> parts;
  };
  bool timing_ = false;
  double timedFrom_ = 0;
  double lastTickAt_ = -1;
  QList<Part> sinceTick_;
  QList<Stall> stalls_;
  int depth_ = 0;
  QList<Slow> slow_;
  std::unique_ptr<probe::StallSampler> sampler_;
};

ProbeApplication* probeApp() {
  return static_cast<ProbeApplication*>(QCoreApplication::instance());
}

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
// and ends the program; with `then`, prints payment-open-ms alone and calls `then`
// once the page has settled.
void walkToPaymentPage(QWidget* window, int pauseMs, std::function<void()> then = {}) {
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
        if (then) {
          poll->stop();
          poll->deleteLater();
          stalls->deleteLater();
          then();
        }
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

// Shows each of `tabs` for a second, as a trader's earlier work built them, then
// calls `then`.
void visitTabs(QWidget* window, const QStringList& tabs, std::function<void()> then) {
  constexpr int kTabMs = 1000;
  auto* home = shownWidget<qv::HomePage>(window);
  for (int i = 0; i < tabs.size(); ++i) {
    QTimer::singleShot(kTabMs * i, home, [home, tab = tabs[i]] { home->navigateToTab(tab); });
  }
  QTimer::singleShot(kTabMs * static_cast<int>(tabs.size()), qApp, std::move(then));
}

// The "Deposit Completed" dialog on screen, if any.
qv::ConfirmDialog* depositCompletedDialog(QWidget* window) {
  for (auto* dialog : window->findChildren<qv::ConfirmDialog*>()) {
    if (!dialog->isVisible()) continue;
    for (auto* label : dialog->findChildren<QLabel*>()) {
      if (label->text() == QLatin1String("Deposit Completed")) return dialog;
    }
  }
  return nullptr;
}

// Presses and lets go of Escape as the X server would send them to `window`, which
// the platform reads from its connection as it reads a user's keys. False when the
// platform is not X or the keyboard has no Escape.
bool pressEscapeOnX(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_keycode_t first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, first, static_cast<uint8_t>(count)), nullptr);
  if (!mapping) return false;
  constexpr xcb_keysym_t kEscapeSym = 0xff1b;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
  const int perCode = mapping->keysyms_per_keycode;
  xcb_keycode_t escape = 0;
  for (int code = 0; code < count && !escape; ++code) {
    if (perCode > 0 && syms[code * perCode] == kEscapeSym) escape = static_cast<xcb_keycode_t>(first + code);
  }
  std::free(mapping);
  if (!escape) return false;
  const auto target = static_cast<xcb_window_t>(window->window()->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
  for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
    xcb_key_press_event_t key{};
    key.response_type = type;
    key.detail = escape;
    key.time = XCB_CURRENT_TIME;
    key.root = root;
    key.event = target;
    key.same_screen = 1;
    xcb_send_event(connection, 0, target, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&key));
  }
  xcb_flush(connection);
  return true;
}

// Walks to the payment page as walkToPaymentPage does and waits there for the
// simulated deposit to settle and "Deposit Completed" to show (the deposit page's
// outcome as the payment page closes, when the accounts and the lists that follow
// them are read again). `afterMs` after it showed, presses Escape on the window.
// The interface thread is watched from the dialog shown to 1.5 s after Escape: the
// trader's look at the outcome and the page they return to. Prints
//   completed-shown-ms <ms>  from the payment page settled to the dialog shown
//   escape-stall-ms <ms>     the longest stall over the watch
// and, on the standard error, each stall of the watch with the events in it, and
// each slow event with what it cost the thread and the stacks sampled in it
// (ProbeApplication), then ends the program: 4 when the dialog never showed, 5 when
// Escape did not close it or could not be pressed.
void escapeDepositCompleted(QWidget* window, int pauseMs, int afterMs) {
  constexpr int kDialogLimitMs = 30'000;
  constexpr int kWatchMs = 1500;
  walkToPaymentPage(window, pauseMs, [window, afterMs] {
    probeApp()->prepareTiming();
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    auto* stalls = new probe::StallWatch;
    struct Walk {
      int step = 0;
      double stepAt = probe::epochMillis();
      double settledAt = probe::epochMillis();
      QPointer<qv::ConfirmDialog> dialog;
    };
    auto walk = std::make_shared<Walk>();
    const auto end = [poll](int code, const char* why) {
      if (why) std::fprintf(stderr, "%s\n", why);
      std::fflush(stdout);
      poll->stop();
      QCoreApplication::exit(code);
    };
    // The probe's own poll sleeps through the watch but for the moments it acts:
    // its looks through the window are no part of the client's work.
    const auto pressEscape = [=] {
      walk->stepAt = probe::epochMillis();
      walk->step = 2;
      poll->start(kWatchMs);
      if (!pressEscapeOnX(window)) end(5, "Escape could not be pressed (the platform is not X)");
    };
    QObject::connect(poll, &QTimer::timeout, [=] {
      const double now = probe::epochMillis();
      switch (walk->step) {
        case 0:
          walk->dialog = depositCompletedDialog(window);
          if (!walk->dialog) {
            if (now - walk->settledAt > kDialogLimitMs) end(4, "\"Deposit Completed\" did not show");
            return;
          }
          std::printf("completed-shown-ms %.2f\n", now - walk->settledAt);
          stalls->start();
          probeApp()->timeEvents(true);
          walk->stepAt = now;
          walk->step = 1;
          if (afterMs <= 0) return pressEscape();
          poll->start(afterMs);
          return;
        case 1:
          if (now - walk->stepAt < afterMs) return;
          return pressEscape();
        default: {
          if (now - walk->stepAt < kWatchMs) return;
          stalls->stop();
          probeApp()->timeEvents(false);
          if (walk->dialog && walk->dialog->isVisible()) return end(5, "Escape did not close \"Deposit Completed\"");
          std::printf("escape-stall-ms %.2f\n", stalls->longestMs());
          for (const QString& line : probeApp()->stalls()) {
            std::fprintf(stderr, "%s%s\n", line.startsWith(u' ') ? "" : "stall ", qPrintable(line));
          }
          for (const QString& line : probeApp()->slowEvents()) {
            std::fprintf(stderr, "%s%s\n", line.startsWith(u' ') ? "" : "slow-event ", qPrintable(line));
          }
          end(0, nullptr);
        }
      }
    });
    poll->start();
  });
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
  ProbeApplication app(argc, argv);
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
  const QCommandLineOption escapeCompleted(
      QStringLiteral("escape-completed"),
      QStringLiteral("Walk to the payment page, wait for \"Deposit Completed\" and press Escape on it."));
  const QCommandLineOption escapeAfter(QStringLiteral("escape-after-ms"),
                                       QStringLiteral("Time \"Deposit Completed\" shows before Escape."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption visit(QStringLiteral("visit-tabs"),
                                 QStringLiteral("Tabs shown a second each before --escape-completed walks."),
                                 QStringLiteral("list"));
  parser.addOptions({config, email, password, symbols, hold, keyring, signedOut, idleAfter, openPayment, roundTrip,
                     depositPause, escapeCompleted, escapeAfter, visit});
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
    if (parser.isSet(escapeCompleted)) {
      QWidget* window = started.window.get();
      const int pause = parser.value(depositPause).toInt();
      const int after = parser.value(escapeAfter).toInt();
      visitTabs(window, parser.value(visit).split(u',', Qt::SkipEmptyParts),
                [window, pause, after] { escapeDepositCompleted(window, pause, after); });
      return;
    }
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
