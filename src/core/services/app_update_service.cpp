/*
 * Fetches a JSON manifest from under the base address, compares its build number with the
 * installed one and offers a newer build in a dialog. maybePrompt() runs the whole chain: check()
 * fetches, readManifest() judges, showUpdateDialog() asks and openDownload() opens the address.
 * The flag for the run and the replaceable platform are shared by all calls.
 */
#include "core/services/app_update_service.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QStyle>
#include <QUrlQuery>
#include <QWidget>

#include "core/config/app_config.h"
#include "core/json/json_reader.h"
#include "core/network/plain_http_client.h"
#include "core/time/clock.h"
#include "core/utils/browsable_address.h"
#include "core/widgets/confirm_dialog.h"

#ifndef QV_BUILD_NUMBER
// With no number from the build the installed build is 0, so a manifest build of 1 or more counts
// as newer.
#define QV_BUILD_NUMBER 0
#endif
// Two steps are needed: the outer macro expands its argument first and the inner one quotes the
// result. Quoting directly would give the text "QV_BUILD_NUMBER" instead of, say, "0".
#define QV_STRINGIFY_INNER(x) #x
#define QV_STRINGIFY(x) QV_STRINGIFY_INNER(x)
namespace qv {

namespace {

bool g_dialogShown = false;

AppUpdatePlatform& platform() {
  static AppUpdatePlatform p;
  return p;
}

// Supplies the query value in check(); a client made by httpClient() measures its time limit with
// the system clock regardless.
Clock& clock() {
  return platform().clock ? *platform().clock : Clock::system();
}

// A client of its own for each check (a few per run), so none outlives the application.
std::shared_ptr<PlainHttpClient> httpClient() {
  if (platform().http) return platform().http;
  return std::make_shared<PlainHttpClient>(nullptr, Clock::system());
}

// The base address with one trailing "/" removed.
QString baseAddress() {
  QString base = AppConfig::baseUrl();
  if (base.endsWith(u'/')) base.chop(1);
  return base;
}

// An integer written as plain text (a sign allowed), else 0.
qint64 buildNumber(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  // The comparison with the trimmed text turns away spaces around the number: "42" gives 42, while
  // " 42" and "4x" give 0.
  return ok && text == text.trimmed() ? value : 0;
}

std::optional<AppUpdateInfo> readManifest(const Json& manifest, const QString& base) {
  if (!manifest.is_object()) return std::nullopt;
  const qint64 offered = buildNumber(json::text(json::find(manifest, "build")));
  // An equal build is not an update: with 41 installed, 41 is refused and 42 goes on. A missing or
  // unreadable manifest build counts as 0 and is refused too unless the installed number is
  // negative.
  if (buildNumber(AppUpdateService::installedBuild()) >= offered) return std::nullopt;

  QString address = json::text(json::find(manifest, "windowsUrl"));
  if (address.isEmpty()) return std::nullopt;
  // A relative address is joined to the base with exactly one slash: "files/setup.exe" and
  // "/files/setup.exe" give the same result, since baseAddress() has removed a trailing one.
  if (!address.startsWith(QStringLiteral("http"))) {
    address = base + (address.startsWith(u'/') ? QString() : QStringLiteral("/")) + address;
  }
  // Only an address the browser may open is worth offering.
  if (!browsableAddress(address)) return std::nullopt;

  const Json* force = json::find(manifest, "force");
  return AppUpdateInfo{
      .version = json::text(json::find(manifest, "version")),
      .notes = json::text(json::find(manifest, "notes")),
      .downloadUrl = address,
      .force = force && force->is_boolean() && force->get<bool>(),
  };
}

}  // namespace

QCoro::Task<std::optional<AppUpdateInfo>> AppUpdateService::check() {
  try {
    const QString base = baseAddress();
    QUrl url(base + kManifestPath);
    // The current time makes the address differ from check to check, so a cache keyed by address
    // does not answer with an old manifest.
    url.setQuery(QUrlQuery{{QStringLiteral("v"), QString::number(clock().nowMs())}});
    const HttpHeaders headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    std::shared_ptr<PlainHttpClient> http = httpClient();
    const PlainHttpResponse response = co_await http->get(url, headers, kTimeoutMs);
    if (response.status != 200) co_return std::nullopt;
    co_return readManifest(json::parse(response.body), base);
  } catch (...) {
    // A time-out, a failed request and a body over the cap arrive here as exceptions and look to
    // the caller like no update.
    co_return std::nullopt;
  }
}

QCoro::Task<void> AppUpdateService::maybePrompt(QPointer<QWidget> context) {
  if (g_dialogShown || !context) co_return;
  const std::optional<AppUpdateInfo> info = co_await check();
  // Another page may have shown the dialog while this check ran.
  if (!info || !context || g_dialogShown) co_return;
  // Set before the await, so a second call made while the dialog is open leaves at once. A check
  // that found nothing does not get this far, and a later call may try again.
  g_dialogShown = true;
  co_await showUpdateDialog(context, *info);
}

QCoro::Task<void> AppUpdateService::showUpdateDialog(QPointer<QWidget> context, AppUpdateInfo info) {
  if (!context) co_return;
  // A forced update gets an empty cancel label and a dialog that cannot be dismissed.
  ConfirmDialog* dialog = ConfirmDialog::open(context, {.title = QStringLiteral("Update ") + info.version,
                                                        .message = info.notes.isEmpty() ? kDefaultNotes : info.notes,
                                                        .confirmLabel = QStringLiteral("Install update"),
                                                        .cancelLabel = info.force ? QString() : QStringLiteral("Later"),
                                                        .dismissible = !info.force});
  QPushButton* install = dialog->confirmButton();
  install->setProperty("variant", QStringLiteral("filled"));
  // A style sheet rule that selects on a property is matched when the widget is polished, so the
  // new "variant" shows only after polishing again.
  install->style()->unpolish(install);
  install->style()->polish(install);
  const std::optional<bool> answer = co_await dialog->result<bool>();
  if (answer.value_or(false)) openDownload(info);
}

void AppUpdateService::openDownload(const AppUpdateInfo& info) {
  // Checked again because this method is public and may be given an address that never went
  // through readManifest().
  const std::optional<QUrl> url = browsableAddress(info.downloadUrl);
  if (!url) return;
  // A failure to open is not reported.
  if (platform().openUrl) {
    platform().openUrl(*url);
  } else {
    QDesktopServices::openUrl(*url);
  }
}

QString AppUpdateService::installedBuild() {
  if (platform().installedBuild) return *platform().installedBuild;
  return QStringLiteral(QV_STRINGIFY(QV_BUILD_NUMBER));
}

bool AppUpdateService::dialogShown() {
  return g_dialogShown;
}

// Leaves the dialog flag alone; resetForTesting() clears both.
void AppUpdateService::setPlatformForTesting(AppUpdatePlatform p) {
  platform() = std::move(p);
}

void AppUpdateService::resetForTesting() {
  g_dialogShown = false;
  platform() = {};
}

}  // namespace qv
