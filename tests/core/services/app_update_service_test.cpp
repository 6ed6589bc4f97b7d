/*
 * Checks the update service from the manifest request to the dialog and the opened download
 * address. init() starts a loopback server, points AppConfig at it and swaps the service's
 * platform for one with a manual clock, a fixed build and an openUrl that only records into
 * opened_. The service and the configuration are process-wide, so both are reset around each test.
 * The earlier tests await check() and compare its result; the later ones hold the dialog's
 * coroutine in a RunningTask, find the dialog in the window, press something and wait for the
 * coroutine to end.
 */
#include "core/services/app_update_service_test.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/plain_http_client.h"
#include "core/network/running_task.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/time/clock.h"
#include "core/utils/browsable_address.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/themed_label.h"
#include "support/test_support.h"

using namespace qv;
using backend::LoopbackBackend;
using backend::RecordedRequest;
using backend::Reply;

namespace {

std::optional<AppUpdateInfo> runCheck() {
  return test::await(AppUpdateService::check());
}

// The open dialog of `window`; closed ones are deleted first.
ConfirmDialog* dialogIn(QWidget* window) {
  // A closed dialog waiting for deleteLater() is still a child of the window, and findChild would
  // return it. Sending the deferred deletions now makes a null result mean that no dialog is left.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return window->findChild<ConfirmDialog*>();
}

// Coroutines get their inputs by value: a lambda's captures would not outlive the call.
QCoro::Task<int> prompt(QPointer<QWidget> context) {
  co_await AppUpdateService::maybePrompt(context);
  // The value carries no meaning: RunningTask keeps its result in a std::optional, which cannot
  // hold void.
  co_return 1;
}

QCoro::Task<int> showDialog(QPointer<QWidget> context, AppUpdateInfo info) {
  // `info` is this coroutine's own copy and lives in its frame until the dialog closes, whatever
  // becomes of the caller's object.
  co_await AppUpdateService::showUpdateDialog(context, info);
  co_return 1;
}

QStringList labelsOf(QWidget* dialog) {
  QStringList texts;
  for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
  return texts;
}

}  // namespace

// Runs before each data row as well, so opened_ and the service start fresh for every row. The
// server starts before configure() because its base address goes into the configuration.
void AppUpdateServiceTest::init() {
  server_ = std::make_unique<LoopbackBackend>();
  QVERIFY(server_->start());
  clock_ = std::make_unique<ManualClock>();
  opened_.clear();
  configure(server_->baseUrl());
  AppUpdateService::resetForTesting();
  // The HTTP client and the service share one clock, so a time-out and the time stamp in the
  // request both move only when a test advances it. With build 56 installed, manifests offering 57
  // count as an update.
  AppUpdateService::setPlatformForTesting({
      .http = std::make_shared<PlainHttpClient>(nullptr, *clock_),
      .clock = clock_.get(),
      .installedBuild = QStringLiteral("56"),
      .openUrl =
          [this](const QUrl& url) {
            // Records instead of starting a browser; returning true reports the address as opened.
            opened_ << url;
            return true;
          },
  });
}

void AppUpdateServiceTest::cleanup() {
  // Comes before clock_.reset(), since the platform set in init() points at that clock without
  // owning it.
  AppUpdateService::resetForTesting();
  AppConfig::resetForTesting();
  server_.reset();
  clock_.reset();
}

// Can be called again within a test to move the service to another base address; the old
// configuration is dropped first.
void AppUpdateServiceTest::configure(const QString& base) {
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(base)}}));
}

// The body is sent as raw text, so tests can serve broken JSON or exact JSON spellings. A later
// call for the same path replaces the answer for the checks that follow.
void AppUpdateServiceTest::serve(const QByteArray& manifest, int status) {
  server_->on("GET", "/app-update.json", Reply::text(manifest, status));
}

void AppUpdateServiceTest::comparesBuilds_data() {
  QTest::addColumn<QString>("installed");
  // A raw JSON fragment pasted into the manifest, so the inner quotes decide between text and
  // number: "\"57\"" is text, "57" a number.
  QTest::addColumn<QByteArray>("build");
  QTest::addColumn<bool>("offered");
  QTest::newRow("text 57 vs 57") << "57" << QByteArray("\"57\"") << false;
  QTest::newRow("text 57 vs 56") << "56" << QByteArray("\"57\"") << true;
  QTest::newRow("number 57 vs 56") << "56" << QByteArray("57") << true;
  QTest::newRow("installed newer") << "58" << QByteArray("57") << false;
  // An update is offered only when its build is greater than the installed one. "57a" reads as 0,
  // and 0 is not above 0; had it been read as 57, this row would offer an update.
  QTest::newRow("unparsable build is 0") << "0" << QByteArray("\"57a\"") << false;
  QTest::newRow("real build is 0") << "0" << QByteArray("57.0") << false;
  // The installed build is -1 here so that a missing build read as 0 can be told apart from a
  // refusal: 0 is above -1.
  QTest::newRow("missing build is 0") << "-1" << QByteArray("null") << true;
  QTest::newRow("unparsable installed is 0") << "dev" << QByteArray("1") << true;
}

void AppUpdateServiceTest::comparesBuilds() {
  QFETCH(QString, installed);
  QFETCH(QByteArray, build);
  QFETCH(bool, offered);
  // Replaces the platform from init() to change the installed build. openUrl is left empty, which
  // is enough because the check opens nothing.
  AppUpdateService::setPlatformForTesting({.http = std::make_shared<PlainHttpClient>(nullptr, *clock_),
                                           .clock = clock_.get(),
                                           .installedBuild = installed});
  serve("{\"build\": " + build + ", \"version\": \"2.0\", \"windowsUrl\": \"https://dl.example.com/q.exe\"}");
  QCOMPARE(runCheck().has_value(), offered);
}

void AppUpdateServiceTest::downloadAddress_data() {
  QTest::addColumn<QString>("base");
  QTest::addColumn<QByteArray>("windowsUrl");
  QTest::addColumn<QString>("expected");  // path after the server's base, "<abs>..." for absolute, empty for none
  // Base and path are joined with exactly one slash, whichever side brings it: "/" with
  // "/downloads/setup.exe" and "" with "downloads/setup.exe" end up the same.
  QTest::newRow("relative, base with slash") << "/" << QByteArray("\"downloads/setup.exe\"") << "/downloads/setup.exe";
  QTest::newRow("rooted, base with slash") << "/" << QByteArray("\"/downloads/setup.exe\"") << "/downloads/setup.exe";
  QTest::newRow("relative, base without slash")
      << "" << QByteArray("\"downloads/setup.exe\"") << "/downloads/setup.exe";
  QTest::newRow("base with a path") << "/api/" << QByteArray("\"setup.exe\"") << "/api/setup.exe";
  QTest::newRow("absolute kept") << "" << QByteArray("\"https://dl.example.com/q.exe\"")
                                 << "<abs>https://dl.example.com/q.exe";
  QTest::newRow("missing") << "" << QByteArray("null") << "";
  QTest::newRow("empty") << "" << QByteArray("\"\"") << "";
  // Not taken as an absolute address: it becomes a path on the configured server, so it cannot
  // point at a local file.
  QTest::newRow("file address joined to the base")
      << "" << QByteArray("\"file:///C:/setup.exe\"") << "/file:///C:/setup.exe";
  // Looks like an http address by its first letters but has another scheme, so the whole update is
  // dropped instead of being joined to the base.
  QTest::newRow("other scheme beginning with http") << "" << QByteArray("\"httpx://dl.example.com/q.exe\"") << "";
  QTest::newRow("http without a host") << "" << QByteArray("\"http:setup.exe\"") << "";
}

void AppUpdateServiceTest::downloadAddress() {
  QFETCH(QString, base);
  QFETCH(QByteArray, windowsUrl);
  QFETCH(QString, expected);
  configure(server_->baseUrl() + base);
  // The manifest sits beside the base path: "" and "/" both give "/app-update.json", and "/api/"
  // gives "/api/app-update.json". The empty case is split off because chopped(1) needs at least
  // one character. An androidUrl is present in every row, so the rows without a usable windowsUrl
  // also show that it is not used in its place.
  server_->on("GET", (base.isEmpty() ? QString() : base.chopped(1)) + "/app-update.json",
              Reply::text("{\"build\": 57, \"windowsUrl\": " + windowsUrl + ", \"androidUrl\": \"https://a\"}"));
  const auto info = runCheck();
  // Without a usable address there is no update at all, even though build 57 is newer than 56.
  if (expected.isEmpty()) {
    QVERIFY(!info);
    return;
  }
  QVERIFY(info);
  // mid(5) cuts off the five characters of "<abs>"; other rows are prefixed with the server's
  // address without the row's base, since `expected` already includes that path.
  const QString want = expected.startsWith("<abs>") ? expected.mid(5) : server_->baseUrl() + expected;
  QCOMPARE(info->downloadUrl, want);
}

void AppUpdateServiceTest::readsVersionNotesAndForce_data() {
  QTest::addColumn<QByteArray>("extra");
  QTest::addColumn<QString>("version");
  QTest::addColumn<QString>("notes");
  QTest::addColumn<bool>("force");
  QTest::newRow("all given") << QByteArray(R"("version": "2.1", "notes": "Faster charts", "force": true)") << "2.1"
                             << "Faster charts" << true;
  // Only a JSON true forces the update. The text "true" and the number 1 leave it optional, so a
  // sloppy manifest cannot lock users into the dialog.
  QTest::newRow("force as text") << QByteArray(R"("force": "true")") << ""
                                 << "" << false;
  QTest::newRow("force as 1") << QByteArray(R"("force": 1)") << ""
                              << "" << false;
  // A version given as a number is still shown, as its text "3"; the missing notes come out empty.
  QTest::newRow("force false") << QByteArray(R"("force": false, "version": 3)") << "3"
                               << "" << false;
}

void AppUpdateServiceTest::readsVersionNotesAndForce() {
  QFETCH(QByteArray, extra);
  QFETCH(QString, version);
  QFETCH(QString, notes);
  QFETCH(bool, force);
  // `extra` is spliced in as further members after the fixed ones, so it must hold at least one
  // member and no trailing comma.
  serve(R"({"build": 57, "windowsUrl": "https://dl.example.com/q.exe", )" + extra + "}");
  const auto info = runCheck();
  QVERIFY(info);
  QCOMPARE(*info, (AppUpdateInfo{version, notes, "https://dl.example.com/q.exe", force}));
}

void AppUpdateServiceTest::unusableAnswersGiveNothing_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  // A body that would offer an update with status 200, so in the 404 and 500 rows the status alone
  // must cause the refusal.
  const QByteArray good = R"({"build": 57, "windowsUrl": "https://dl.example.com/q.exe"})";
  QTest::newRow("status 404") << good << 404;
  QTest::newRow("status 204") << QByteArray() << 204;
  QTest::newRow("status 500") << good << 500;
  QTest::newRow("array") << QByteArray("[1, 2]") << 200;
  QTest::newRow("not JSON") << QByteArray("<html>") << 200;
  QTest::newRow("empty") << QByteArray() << 200;
}

void AppUpdateServiceTest::unusableAnswersGiveNothing() {
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  serve(body, status);
  // test::await rethrows what a task throws, so this also shows that bad answers end in an empty
  // result and not in an exception.
  QVERIFY(!runCheck());
}

void AppUpdateServiceTest::asksWithoutCachesOrSession() {
  serve(R"({"build": 57, "windowsUrl": "https://dl.example.com/q.exe"})");
  QVERIFY(runCheck());
  const RecordedRequest sent = server_->requestsTo("/app-update.json").at(0);
  // Compares the whole query: one item, "v", holding the clock's milliseconds. The manual clock
  // has not moved since the request, so the values match exactly, and a changing stamp keeps
  // caches from answering with an old manifest.
  QCOMPARE(sent.query.queryItems(), (QList<QPair<QString, QString>>{{"v", QString::number(clock_->nowMs())}}));
  QCOMPARE(sent.header("cache-control"), QByteArray("no-cache"));
  QCOMPARE(sent.header("pragma"), QByteArray("no-cache"));
  QVERIFY(!sent.hasHeader("authorization"));
  QVERIFY(!sent.hasHeader("sessionid"));

  // No connection is as silent as a bad answer.
  configure(test::refusedUrl());
  QVERIFY(!runCheck());
}

void AppUpdateServiceTest::givesUpAfterEightSeconds() {
  server_->on("GET", "/app-update.json",
              Reply::json(Json{{"build", 57}, {"windowsUrl", "https://dl.example.com/q.exe"}}).after(60'000));
  const qint64 start = clock_->nowMs();
  test::RunningTask<std::optional<AppUpdateInfo>> check(AppUpdateService::check());
  // The clock may move only once the request is out, or the 7'999 ms below would not be spent
  // waiting for the answer.
  QVERIFY(server_->waitForRequests(1));
  clock_->advance(7'999);
  // Lets a time-out that fired too early finish its coroutine, so that done() below would notice
  // it.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QVERIFY(!check.done());
  // Steps of 1 ms pin the limit: still waiting at 7'999, finished at 8'000.
  QVERIFY(check.advanceUntil(*clock_, 1, 100));
  QCOMPARE(clock_->nowMs() - start, 8'000);
  QVERIFY(!check.error());
  // Two optionals are nested here: the outer one says the task finished with a result, the inner
  // one that there is no update. A time-out is thus silent, not an error.
  QVERIFY(!*check.value());
}

void AppUpdateServiceTest::browsableAddresses_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<bool>("browsable");
  QTest::newRow("https") << "https://dl.example.com/q.exe" << true;
  // Schemes are compared without regard to case.
  QTest::newRow("http upper-case scheme") << "HTTP://dl.example.com/q.exe" << true;
  QTest::newRow("file") << "file:///C:/Windows/system32/calc.exe" << false;
  QTest::newRow("javascript") << "javascript:alert(1)" << false;
  QTest::newRow("ftp") << "ftp://dl.example.com/q.exe" << false;
  QTest::newRow("smb") << "smb://h/x" << false;
  QTest::newRow("file on a host") << "file:///etc/passwd" << false;
  QTest::newRow("not an address") << "not a url" << false;
  // Has an allowed scheme but an empty host, so the scheme alone is not enough.
  QTest::newRow("no host") << "https:///q.exe" << false;
  QTest::newRow("relative") << "/downloads/q.exe" << false;
  QTest::newRow("empty") << "" << false;
}

void AppUpdateServiceTest::browsableAddresses() {
  QFETCH(QString, address);
  QFETCH(bool, browsable);
  QCOMPARE(browsableAddress(address).has_value(), browsable);
  // Given the address directly, past check(), to show that opening applies the same rule by
  // itself. opened_ was emptied for this row, so its size counts this call only.
  AppUpdateService::openDownload({.downloadUrl = address});
  QCOMPARE(opened_.size(), browsable ? 1 : 0);
}

void AppUpdateServiceTest::promptsOncePerRun() {
  // A trader who chose the dark theme, at the sign-in page, whose root keeps the light one.
  AppThemeHost::instance().apply(AppThemes::darkTheme());
  QWidget window;
  window.resize(800, 600);
  // The window gets a theme of its own, different from the app-wide one, so that a dialog coloured
  // from the wrong source can be told apart below.
  AppThemeHost::instance().applyTo(&window, AppThemes::lightTheme());
  window.show();

  // A failing check (the sign-in page's) shows nothing and leaves the next try open.
  serve("{}", 503);
  // Can be awaited directly because no dialog opens; with one open, the call would not return
  // until it is closed.
  test::await(AppUpdateService::maybePrompt(&window));
  QVERIFY(!AppUpdateService::dialogShown());
  QVERIFY(!dialogIn(&window));

  // The home shell's try finds the update.
  serve(R"({"build": 57, "version": "2.0", "windowsUrl": "/downloads/setup.exe"})");
  // Left running, since maybePrompt() ends only when the dialog does and the test itself has to
  // press the button.
  test::RunningTask<int> prompting(prompt(&window));
  QVERIFY(test::waitUntil([&] { return dialogIn(&window) != nullptr; }));
  QVERIFY(AppUpdateService::dialogShown());
  QVERIFY(!prompting.done());
  ConfirmDialog* dialog = dialogIn(&window);
  QVERIFY(labelsOf(dialog).contains("Update 2.0"));
  // The title and the notes take the colours of the page's theme, not of the app-wide one.
  for (ThemedLabel* label : dialog->findChildren<ThemedLabel*>()) {
    // The palette holds the colour in use and textStyle() the one asked for, so this catches a
    // label whose colour was overridden. The next check then tells light theme from dark:
    // lightness runs from 0 to 255, and dark ink lies below 128.
    QCOMPARE(label->palette().color(QPalette::WindowText), label->textStyle().color);
    QVERIFY2(label->textStyle().color.lightness() < 128, qPrintable(label->text()));  // dark ink on the light card
  }
  test::saveScreen(&window, "update_prompt");
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return prompting.done(); }));
  // The manifest gave only a path, so the opened address also shows that it was resolved against
  // the server.
  QCOMPARE(opened_, QList<QUrl>{QUrl(server_->baseUrl() + "/downloads/setup.exe")});
  QVERIFY(!dialogIn(&window));

  // Never again in this run, not even asked.
  const int asked = server_->countTo("/app-update.json");
  test::await(AppUpdateService::maybePrompt(&window));
  QCOMPARE(server_->countTo("/app-update.json"), asked);
  QVERIFY(!dialogIn(&window));
}

void AppUpdateServiceTest::laterAndOutsideTapClose() {
  QWidget window;
  window.resize(800, 600);
  window.show();
  const AppUpdateInfo info{"2.0", "Notes", "https://dl.example.com/q.exe", false};
  for (const QString how : {"later", "outside", "escape"}) {
    // A new dialog and coroutine for each way of closing. showUpdateDialog() is called directly,
    // so the once-per-run rule of maybePrompt() does not get in the way.
    test::RunningTask<int> shown(showDialog(&window, info));
    QVERIFY(test::waitUntil([&] { return dialogIn(&window) != nullptr; }));
    ConfirmDialog* dialog = dialogIn(&window);
    QVERIFY(dialog->cancelButton());
    QCOMPARE(dialog->cancelButton()->text(), "Later");
    if (how == "later") QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The click goes to the dialog widget itself, near its corner, and not to one of its buttons.
    if (how == "outside") QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    if (how == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY2(test::waitUntil([&] { return shown.done(); }), qPrintable(how));
    // The old dialog must be gone before the next round, or dialogIn() could return it in place of
    // the new one.
    QVERIFY(test::waitUntil([&] { return dialogIn(&window) == nullptr; }));
  }
  // None of the three ways may open the download.
  QVERIFY(opened_.isEmpty());
}

void AppUpdateServiceTest::forcedUpdateCannotBeDismissed() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());  // as in the app: a theme is always applied
  QWidget window;
  window.resize(800, 600);
  window.show();
  test::RunningTask<int> shown(showDialog(&window, {"3.0", "", "https://dl.example.com/q.exe", true}));
  QVERIFY(test::waitUntil([&] { return dialogIn(&window) != nullptr; }));
  ConfirmDialog* dialog = dialogIn(&window);
  // There is no "Later" button at all when `force` is true, so the two tries below are the
  // remaining ways out that the test above accepts.
  QVERIFY(!dialog->cancelButton());
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClick(dialog, Qt::Key_Escape);
  // Something that must not happen cannot be waited for, so a dismissal gets 50 ms to take effect
  // before the checks.
  QTest::qWait(50);
  QVERIFY(!shown.done());
  // Comparing the pointers shows that the same dialog is still open, not a new one in its place.
  QCOMPARE(dialogIn(&window), dialog);
  test::saveScreen(&window, "update_prompt_forced");
  // Confirming still closes a forced dialog, after opening the address.
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return shown.done(); }));
  QCOMPARE(opened_, QList<QUrl>{QUrl("https://dl.example.com/q.exe")});
}

void AppUpdateServiceTest::defaultNotesAndPlainText() {
  QWidget window;
  window.resize(800, 600);
  window.show();
  // The version carries markup and the notes are empty, to test both the escaping and the default
  // text in one dialog.
  const AppUpdateInfo info{"<b>2</b>", "", "https://dl.example.com/q.exe", false};
  test::RunningTask<int> shown(showDialog(&window, info));
  QVERIFY(test::waitUntil([&] { return dialogIn(&window) != nullptr; }));
  ConfirmDialog* dialog = dialogIn(&window);
  QVERIFY(labelsOf(dialog).contains(AppUpdateService::kDefaultNotes));
  for (auto* l : dialog->findChildren<QLabel*>()) {
    // A QLabel left at its automatic format would treat this text as rich text and show a bold 2.
    // The format is checked because text() returns the same string either way.
    if (l->text() == "Update <b>2</b>") QCOMPARE(l->textFormat(), Qt::PlainText);
  }
  // The loop above passes without checking anything if no label matches, so this makes sure that
  // one does.
  QVERIFY(labelsOf(dialog).contains("Update <b>2</b>"));
  // Ends the waiting coroutine before the window goes out of scope.
  dialog->dismiss();
  QVERIFY(test::waitUntil([&] { return shown.done(); }));
}

void AppUpdateServiceTest::goneContextIsNotChecked() {
  // A valid update is on offer, so the silence below can only come from the missing page.
  serve(R"({"build": 57, "windowsUrl": "https://dl.example.com/q.exe"})");
  auto* page = new QWidget;
  // The QPointer turns null when the widget is deleted, which is how a page closed before the
  // check looks to the service. It then neither sends a request nor uses up the one prompt of the
  // run.
  QPointer<QWidget> gone(page);
  delete page;
  test::await(AppUpdateService::maybePrompt(gone));
  QCOMPARE(server_->countTo("/app-update.json"), 0);
  QVERIFY(!AppUpdateService::dialogShown());
}
