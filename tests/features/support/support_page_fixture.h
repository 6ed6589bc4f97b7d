#pragma once
// A window with a page stack on the loopback backend, for the conversation pages.

#include <QFileInfo>
#include <QVBoxLayout>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/support/support_repository_fixture.h"

namespace qv::test {

struct SupportPageWindow {
  BackendFixture backend;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  PageStack* stack = nullptr;
  QStringList snacks;

  explicit SupportPageWindow(int width = 700, int height = 760) {
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PageStack(new QWidget);
    column->addWidget(stack);
    window->resize(width, height);
    QObject::connect(SnackBarHost::of(window.get()), &SnackBarHost::changed, window.get(), [this] {
      if (auto message = SnackBarHost::of(window.get())->currentMessage()) snacks.append(*message);
    });
  }
  ~SupportPageWindow() {
    window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(backend.api->requestsInFlight(), 0, 5000);
  }

  void show(QWidget* page) {
    stack->push(page);
    window->show();
    QCoreApplication::processEvents();
  }
  // Snack bars shown so far and those still waiting behind the one on screen.
  int snackCount() const { return static_cast<int>(snacks.size()) + SnackBarHost::of(window.get())->queuedCount(); }

  static void useTheme(bool dark) {
    AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  }
  static QString suffix(bool dark, int width) {
    return QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  }
};

// An ISO time `seconds` before now, in UTC.
inline QString secondsAgoIso(qint64 seconds) {
  return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs);
}

}  // namespace qv::test
