#include "app/diagnostics.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

const char kPluginCategory[] = "qt.qpa.plugin";
const char kPlatformCategoryPrefix[] = "qt.qpa.";
const QString kPluginMarker = QStringLiteral("platform plugin \"");

bool gShowDiagnostics = false;
QtMessageHandler gPreviousHandler = nullptr;
QLoggingCategory::CategoryFilter gPreviousFilter = nullptr;
std::atomic<bool> gOpening = false;

// What Qt said while the window system opened: each platform it tried, and why.
struct OpeningNotes {
  QMutex mutex;
  QStringList failures;  // 'Qt platform "xcb" failed (could not connect to display :987)'
  QString reason;        // the platform's last warning since the previous attempt
};

OpeningNotes& notes() {
  static OpeningNotes held;
  return held;
}

// The name quoted after 'platform plugin "' in Qt's note on one attempt; empty when none.
QString attemptedPlatform(const QString& message) {
  const qsizetype from = message.indexOf(kPluginMarker);
  if (from < 0) return {};
  const qsizetype start = from + kPluginMarker.size();
  const qsizetype end = message.indexOf(u'"', start);
  return end < 0 ? QString() : message.mid(start, end - start);
}

void note(const char* category, const QString& message) {
  const QByteArray name(category ? category : "");
  if (!name.startsWith(kPlatformCategoryPrefix)) return;
  OpeningNotes& n = notes();
  const QMutexLocker lock(&n.mutex);
  if (name != kPluginCategory) {
    n.reason = message.trimmed();
    return;
  }
  const QString platform = attemptedPlatform(message);
  if (platform.isEmpty()) return;
  // "Could not find ..." when no such plugin is installed, "Could not load ..." when it failed to start.
  if (message.startsWith(QStringLiteral("Could not find"))) {
    n.failures << QStringLiteral("Qt platform \"%1\" is not installed").arg(platform);
  } else if (n.reason.isEmpty()) {
    n.failures << QStringLiteral("Qt platform \"%1\" failed").arg(platform);
  } else {
    n.failures << QStringLiteral("Qt platform \"%1\" failed (%2)").arg(platform, n.reason);
  }
  n.reason.clear();
}

[[noreturn]] void failOpening(const QString& fatal) {
  QString why;
  {
    OpeningNotes& n = notes();
    const QMutexLocker lock(&n.mutex);
    why = n.failures.isEmpty() ? fatal.section(u'\n', 0, 0).trimmed() : n.failures.join(QStringLiteral("; "));
  }
  const QByteArray line = "quovana: cannot open the window system: " + why.toLocal8Bit() + '\n';
  std::fputs(line.constData(), stderr);
  std::fflush(stderr);
  // Inside the application object's constructor: nothing is worth tearing down.
  std::_Exit(1);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (gOpening.load()) {
    note(context.category, message);
    if (type == QtFatalMsg) failOpening(message);
  }
  if (gShowDiagnostics && gPreviousHandler) gPreviousHandler(type, context, message);
}

// While the window system opens, Qt's note on each platform it tries (an
// informational line, off by default) is wanted.
void openingFilter(QLoggingCategory* category) {
  if (gPreviousFilter) gPreviousFilter(category);
  if (qstrcmp(category->categoryName(), kPluginCategory) == 0) category->setEnabled(QtInfoMsg, true);
}

}  // namespace

void installDiagnosticsSink() {
  gShowDiagnostics = qEnvironmentVariableIntValue("QV_DIAGNOSTICS") == 1;
  gOpening = true;
  gPreviousHandler = qInstallMessageHandler(handle);
  gPreviousFilter = QLoggingCategory::installFilter(openingFilter);
}

void windowSystemOpened() {
  if (!gOpening.exchange(false)) return;
  QLoggingCategory::installFilter(gPreviousFilter);
  OpeningNotes& n = notes();
  const QMutexLocker lock(&n.mutex);
  n.failures.clear();
  n.reason.clear();
}

}  // namespace qv
