#pragma once
// The update check: compares the installed build number with the manifest
// published next to the backend and offers a newer build once per run. A set of
// static operations with one flag for the run; not in the service registry.
//
//   QTimer::singleShot(0, this, [this] { AppUpdateService::maybePrompt(this); });

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/services/app_update_info.h"

class QWidget;

namespace qv {

class Clock;
class PlainHttpClient;

// What the check reaches outside the app. Empty members take the platform's own.
struct AppUpdatePlatform {
  std::shared_ptr<PlainHttpClient> http;
  Clock* clock = nullptr;
  std::optional<QString> installedBuild;
  std::function<bool(const QUrl&)> openUrl;
};

class AppUpdateService {
 public:
  static constexpr qint64 kTimeoutMs = 8000;
  static inline const QString kManifestPath = QStringLiteral("/app-update.json");
  static inline const QString kDefaultNotes =
      QStringLiteral("A newer Quovana Dezivoz build is ready. Install it to keep trading features current.");

  // The offered update, or none when there is none or anything failed. Never throws.
  static QCoro::Task<std::optional<AppUpdateInfo>> check();
  // Checks and shows the dialog at most once per run; completes when the dialog
  // closes, or at once. Does nothing when `context` is gone.
  static QCoro::Task<void> maybePrompt(QPointer<QWidget> context);
  // Shows the dialog over the window of `context` and completes when it closes.
  static QCoro::Task<void> showUpdateDialog(QPointer<QWidget> context, AppUpdateInfo info);
  // Opens the download address in the system browser when it is browsable.
  static void openDownload(const AppUpdateInfo& info);

  // The installed build number, as the build defined it.
  static QString installedBuild();
  static bool dialogShown();

  static void setPlatformForTesting(AppUpdatePlatform platform);
  // Forgets the shown dialog and the test platform.
  static void resetForTesting();
};

}  // namespace qv
