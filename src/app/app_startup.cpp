#include "app/app_startup.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/app_icon.h"
#include "app/configuration_error_app.h"
#include "app/configure_dependencies.h"
#include "app/crypto_trading_app.h"
#include "app/font_config_warmup.h"
#include "app/forex_session_startup.h"
#include "app/start_marks.h"
#include "core/config/app_config.h"
#include "core/errors/plain_exception.h"
#include "core/theme/app_fonts.h"
#include "core/utils/vector_state.h"
#include "core/widgets/wheel_needs_focus.h"

namespace qv {

namespace {

std::unique_ptr<QWidget> errorWindow(const QString& text) {
  fontConfigWarmup::finish();
  return std::make_unique<ConfigurationErrorApp>(text);
}

}  // namespace

StartupResult startApp(const QString& configPath) {
  // Every window, the configuration error window too, shows the app's icon.
  startMark("start");
  // Before anything is built: Qt's own SIMD routines can leave the vector registers
  // in a state that slows every later floating-point instruction on this thread.
  clearUpperVectorStateBeforeEachEvent(*QCoreApplication::instance());
  // Before the first field is polished: scrolling a page never changes a field under the pointer.
  wheelChangesOnlyFocusedFields(*QCoreApplication::instance());
  QGuiApplication::setWindowIcon(appIcon());
  try {
    AppConfig::initialize(configPath);
  } catch (const PlainException& e) {
    return {errorWindow(e.toString()), true};
  }

  startMark("configuration-read");
  // A registry that cannot be built must not leave a process without a window:
  // show the failure in the same error window.
  try {
    configureDependencies();
  } catch (const PlainException& e) {
    return {errorWindow(e.toString()), true};
  } catch (const std::exception& e) {
    return {errorWindow(QStringLiteral("Exception: ") + QString::fromUtf8(e.what())), true};
  }

  startMark("registry-built");
  // The terminal's session starts with the first signed-in user, before the
  // signed-in tree is built (initialising it waits for no network answer). The
  // signed-out window does without its sockets and requests.
  startForexSessionOnSignIn();

  std::unique_ptr<CryptoTradingApp> window;
  {
    // Built while the worker may still read fontconfig's configuration: its
    // widgets name their fonts without looking them up, and the font database is
    // filled once the worker is done (a tree that measures its texts as it is
    // built, the signed-in one, waits for the worker first).
    const AppFonts::Deferral fontsLater(&fontConfigWarmup::finish);
    window = std::make_unique<CryptoTradingApp>();
  }
  startMark("window-assembled");
  fontConfigWarmup::finish();
  AppFonts::ensureLoaded();
  startMark("window-built");
  return {std::move(window), false};
}

void stopApp(StartupResult& started) {
  started.window.reset();
  releaseDependencies();
}

}  // namespace qv
