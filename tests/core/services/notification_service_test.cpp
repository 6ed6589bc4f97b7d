/*
 * Checks how NotificationService numbers, initialises and forwards notifications, at two levels.
 * NotificationServiceTest puts a recording platform under the service and reads back what reached
 * it. DbusNotificationTest starts its own dbus-daemon for each test run, joins it through a named
 * server and a named client connection, and inspects the Notify calls that arrive. init must have
 * filled address_ before a test connects, and cleanup drops the connections before it stops the
 * daemon. Where no private bus can be started, those tests are skipped rather than failed.
 */
#include "core/services/notification_service_test.h"

#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QTest>

#include "core/services/dbus_notification_platform.h"
#include "core/services/fake_notification_server.h"
#include "core/services/notification_service.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// Records what the service hands to the platform.
class RecordingPlatform : public NotificationPlatform {
 public:
  struct Shown {
    int id;
    NotificationDetails details;
    QString title;
    QString body;
  };
  int initializeCalls = 0;
  // Counts down, one failure per initialize call: with 1, the first call fails and the second
  // succeeds.
  int failInitializations = 0;
  bool failShows = false;
  QList<Shown> shown;

  QCoro::Task<Result<void>> initialize() override {
    ++initializeCalls;
    if (failInitializations > 0) {
      --failInitializations;
      co_return fail(UnknownFailure("no facility"));
    }
    co_return Result<void>{};
  }
  // The call is recorded before its result is chosen, so a show that fails still leaves an entry
  // in shown.
  QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) override {
    shown.append({id, details, title, body});
    if (failShows) co_return fail(UnknownFailure("not shown"));
    co_return Result<void>{};
  }
};

// Ownership of the platform passes to the service; the raw pointer stays only for looking inside.
// platform must be declared before service, because members are initialised in declaration order
// and the service's initialiser reads it.
struct RecordingService {
  RecordingPlatform* platform = new RecordingPlatform;
  NotificationService service{std::unique_ptr<NotificationPlatform>(platform)};
};

// The long dash is not ASCII, so sending this text over the bus also checks that UTF-8 survives.
const QString kStopOutBody = QString::fromUtf8("Margin level 15% — positions may be closed automatically.");

}  // namespace

// QTest::addColumn and QFETCH carry values through the meta-type system, so the enums are declared
// to it for the data-driven tests below.
Q_DECLARE_METATYPE(NotificationPriority)
Q_DECLARE_METATYPE(NotificationCategory)

void NotificationServiceTest::idsStartAt1000() {
  RecordingService s;
  auto first = test::await(
      s.service.showNotification(NotificationCategory::TRADING, NotificationPriority::HIGH, "Margin call", "a"));
  auto second =
      test::await(s.service.showNotification(NotificationCategory::WALLET, NotificationPriority::HIGH, "Deposit", "b"));
  // A different category on purpose: ids come from one sequence, so TRADING gets 1000 and WALLET
  // 1001.
  QCOMPARE(first.value(), 1000);
  QCOMPARE(second.value(), 1001);
  QCOMPARE(s.platform->shown.size(), 2);
  // The platform must be given the same id that the caller got back.
  QCOMPARE(s.platform->shown[0].id, 1000);
  QCOMPARE(s.platform->shown[0].title, QString("Margin call"));
  QCOMPARE(s.platform->shown[1].body, QString("b"));
}

void NotificationServiceTest::failedShowUsesUpItsId() {
  RecordingService s;
  s.platform->failShows = true;
  auto failed = test::await(
      s.service.showNotification(NotificationCategory::TRADING, NotificationPriority::MAX, "Stop out warning", "x"));
  // The platform's own failure has to come through to the caller, message included.
  QVERIFY(!failed.has_value());
  QCOMPARE(failed.error().message(), QString("not shown"));
  s.platform->failShows = false;
  auto next = test::await(
      s.service.showNotification(NotificationCategory::TRADING, NotificationPriority::MAX, "Stop out warning", "x"));
  // Id 1000 went to the show that failed and is not handed out again.
  QCOMPARE(next.value(), 1001);
}

void NotificationServiceTest::failedInitializeIsRetried() {
  RecordingService s;
  // Nothing calls initialize directly here: the first showNotification triggers the attempt that
  // fails, the second triggers another.
  s.platform->failInitializations = 1;
  auto failed = test::await(
      s.service.showNotification(NotificationCategory::SECURITY, NotificationPriority::HIGH, "Sign-in", "new device"));
  QVERIFY(!failed.has_value());
  QVERIFY(!s.service.isInitialized());
  // After a failed initialisation the service must not go on to the platform's show.
  QVERIFY(s.platform->shown.isEmpty());
  // A failed initialisation takes no id.
  QCOMPARE(s.service.peekNextNotificationId(), 1000);
  auto shown = test::await(
      s.service.showNotification(NotificationCategory::SECURITY, NotificationPriority::HIGH, "Sign-in", "new device"));
  // The first id is still free, unlike after a failed show, where it is used up.
  QCOMPARE(shown.value(), 1000);
  QVERIFY(s.service.isInitialized());
  QCOMPARE(s.platform->initializeCalls, 2);
}

void NotificationServiceTest::initializesOnce() {
  RecordingService s;
  QVERIFY(test::await(s.service.initialize()).has_value());
  QVERIFY(test::await(s.service.initialize()).has_value());
  (void)test::await(s.service.showNotification(NotificationCategory::TRADING, NotificationPriority::HIGH, "t", "b"));
  // Two explicit calls and the implicit one inside showNotification reach the platform as a single
  // initialisation.
  QCOMPARE(s.platform->initializeCalls, 1);
}

void NotificationServiceTest::details_data() {
  QTest::addColumn<NotificationPriority>("priority");
  QTest::addColumn<NotificationCategory>("category");
  QTest::addColumn<bool>("critical");
  QTest::addColumn<QString>("tag");
  QTest::newRow("trading max") << NotificationPriority::MAX << NotificationCategory::TRADING << true
                               << "x-quovana.trading";
  QTest::newRow("wallet high") << NotificationPriority::HIGH << NotificationCategory::WALLET << false
                               << "x-quovana.wallet";
  QTest::newRow("security high") << NotificationPriority::HIGH << NotificationCategory::SECURITY << false
                                 << "x-quovana.security";
}

void NotificationServiceTest::details() {
  QFETCH(NotificationPriority, priority);
  QFETCH(NotificationCategory, category);
  QFETCH(bool, critical);
  QFETCH(QString, tag);
  const auto d = NotificationService::detailsFor(priority, category);
  // Compares only whether the urgency is Critical, so a row with false accepts every other
  // urgency.
  QCOMPARE(d.urgency == NotificationDetails::Urgency::Critical, critical);
  QCOMPARE(d.categoryTag, tag);
}

void NotificationServiceTest::unavailablePlatformFails() {
  NotificationService service(std::make_unique<UnavailableNotificationPlatform>());
  QVERIFY(!test::await(service.initialize()).has_value());
  // showNotification tries to initialise again, fails the same way and must report that instead of
  // returning an id.
  auto shown =
      test::await(service.showNotification(NotificationCategory::TRADING, NotificationPriority::HIGH, "t", "b"));
  QVERIFY(!shown.has_value());
  QVERIFY(!service.isInitialized());
  QCOMPARE(service.peekNextNotificationId(), 1000);
}

void NotificationServiceTest::processWideInstance() {
  // instance() gives a reference to the very object that sharedInstance() holds, so code using
  // either one shares the ids and the initialised state.
  QCOMPARE(&NotificationService::instance(), NotificationService::sharedInstance().get());
  QCOMPARE(NotificationService::sharedInstance(), NotificationService::sharedInstance());
}

void NotificationServiceTest::markupIsEscapedOnlyForMarkupServers() {
  // Holds all three escaped characters. The ampersand must be replaced before the angle brackets
  // or in the same pass; otherwise "<" would end up as "&amp;lt;".
  const QString text = "Fees <5% & up > cap";
  QCOMPARE(DbusNotificationPlatform::plainBody(text, true), QString("Fees &lt;5% &amp; up &gt; cap"));
  QCOMPARE(DbusNotificationPlatform::plainBody(text, false), text);
}

// --- private session bus -------------------------------------------------

QString DbusNotificationTest::startBus() {
  // Each early return gives a reason that ends up in the skip message, so a machine without a
  // usable dbus-daemon does not fail the suite.
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) return "dbus-daemon is not installed";
  // A member rather than a local, because the daemon keeps its socket in this directory for the
  // whole test.
  dir_ = std::make_unique<QTemporaryDir>();
  if (!dir_->isValid()) return "no temporary directory";
  // No service directories: nothing on this bus is started on demand.
  const QByteArray config =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig><type>session</type><listen>unix:dir=" +
      dir_->path().toUtf8() +
      "</listen><auth>EXTERNAL</auth>"
      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  QFile file(dir_->filePath("bus.conf"));
  if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) return "cannot write the bus config";
  file.close();
  daemon_ = std::make_unique<QProcess>();
  // The config names only a directory for the socket, so the daemon picks the file name and has to
  // print the address. With --nofork it stays our direct child, which lets cleanup stop it through
  // QProcess.
  daemon_->start(daemon, {"--config-file=" + file.fileName(), "--print-address", "--nofork"});
  if (!daemon_->waitForStarted(5000)) return "dbus-daemon did not start: " + daemon_->errorString();
  // Output can arrive in pieces, so this waits for a complete line. The 5 seconds apply to each
  // wait, not to the loop as a whole.
  while (!daemon_->canReadLine()) {
    if (!daemon_->waitForReadyRead(5000)) {
      return "dbus-daemon printed no address: " + QString::fromUtf8(daemon_->readAllStandardError());
    }
  }
  // readLine keeps the newline, which must not become part of the address.
  address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
  return address_.isEmpty() ? "dbus-daemon printed an empty address" : QString();
}

void DbusNotificationTest::init() {
  skipReason_ = startBus();
  // QSKIP leaves the test function unrun, so the tests below can rely on address_ being set.
  if (!skipReason_.isEmpty()) QSKIP(qPrintable("no private session bus: " + skipReason_));
}

void DbusNotificationTest::cleanup() {
  // The names must match those passed to connectToBus. Qt keeps connections by name, so without
  // this the next test would get back the old connection to a stopped daemon.
  QDBusConnection::disconnectFromBus("qv-test-server");
  QDBusConnection::disconnectFromBus("qv-test-client");
  // startBus can return before it creates the process, which leaves this null.
  if (daemon_) {
    daemon_->terminate();
    // Up to 3 seconds for an orderly exit, then a kill. The second wait collects the killed
    // process and has nothing to do if it already ended.
    if (!daemon_->waitForFinished(3000)) daemon_->kill();
    daemon_->waitForFinished(3000);
  }
  // The daemon goes first, since its socket lies in the directory that dir_ removes.
  daemon_.reset();
  dir_.reset();
}

void DbusNotificationTest::notifyReachesServer_data() {
  QTest::addColumn<NotificationPriority>("priority");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("body");
  // Urgency levels as the desktop notification specification numbers them: 1 is normal, 2 is
  // critical. MAX maps to 2 and HIGH to 1.
  QTest::addColumn<int>("urgency");
  QTest::newRow("stop out, critical") << NotificationPriority::MAX << "Stop out warning" << kStopOutBody << 2;
  QTest::newRow("margin call, normal") << NotificationPriority::HIGH << "Margin call"
                                       << QString::fromUtf8("Margin level 50% — add funds or reduce exposure.") << 1;
}

void DbusNotificationTest::notifyReachesServer() {
  QFETCH(NotificationPriority, priority);
  QFETCH(QString, title);
  QFETCH(QString, body);
  QFETCH(int, urgency);

  auto serverBus = QDBusConnection::connectToBus(address_, "qv-test-server");
  QVERIFY2(serverBus.isConnected(), qPrintable(serverBus.lastError().message()));
  FakeNotificationServer server;
  // The name and the object must both be in place before the service is used, as the platform
  // looks for its server when it initialises.
  QVERIFY(serverBus.registerService(DbusNotificationPlatform::kService));
  QVERIFY(serverBus.registerObject(DbusNotificationPlatform::kPath, &server, QDBusConnection::ExportAllSlots));

  // A second connection to the same daemon, so that the call crosses the bus. Server and client
  // share this thread, and the fake's slots get their turn while test::await runs the event loop.
  auto clientBus = QDBusConnection::connectToBus(address_, "qv-test-client");
  NotificationService service(std::make_unique<DbusNotificationPlatform>(clientBus, "Quovana Dezivoz"));
  auto shown = test::await(service.showNotification(NotificationCategory::TRADING, priority, title, body));
  // error() may only be read on a failed result, and the message may be evaluated even when the
  // check passes, hence the conditional.
  QVERIFY2(shown.has_value(), qPrintable(shown ? QString() : shown.error().message()));
  QCOMPARE(*shown, 1000);

  QCOMPARE(server.calls.size(), 1);
  const auto& call = server.calls[0];
  QCOMPARE(call.appName, QString("Quovana Dezivoz"));
  QCOMPARE(call.summary, title);
  QCOMPARE(call.body, body);
  // In the notification protocol 0 means a new notification that replaces none, and an expiry of
  // -1 leaves the timeout to the server.
  QCOMPARE(call.replacesId, 0u);
  QCOMPARE(call.hints.value("urgency").toInt(), urgency);
  QCOMPARE(call.hints.value("category").toString(), QString("x-quovana.trading"));
  QCOMPARE(call.expireTimeout, -1);
}

void DbusNotificationTest::bodyStaysPlainOnMarkupServer() {
  auto serverBus = QDBusConnection::connectToBus(address_, "qv-test-server");
  FakeNotificationServer server;
  // Announcing body-markup makes the server one that would render tags, which is what switches
  // escaping on.
  server.capabilities = {"body", "body-markup"};
  QVERIFY(serverBus.registerService(DbusNotificationPlatform::kService));
  QVERIFY(serverBus.registerObject(DbusNotificationPlatform::kPath, &server, QDBusConnection::ExportAllSlots));

  auto clientBus = QDBusConnection::connectToBus(address_, "qv-test-client");
  NotificationService service(std::make_unique<DbusNotificationPlatform>(clientBus, "Quovana Dezivoz"));
  auto shown = test::await(service.showNotification(NotificationCategory::SECURITY, NotificationPriority::HIGH,
                                                    "New sign-in", "<b>Chrome</b> & co"));
  QVERIFY(shown.has_value());
  QCOMPARE(server.calls.size(), 1);
  // Escaped, the tags reach the user as literal text: "<b>" travels as "&lt;b&gt;" and is
  // displayed as "<b>".
  QCOMPARE(server.calls[0].body, QString("&lt;b&gt;Chrome&lt;/b&gt; &amp; co"));
  QCOMPARE(server.calls[0].summary, QString("New sign-in"));
}

void DbusNotificationTest::noServerFailsInitialize() {
  auto clientBus = QDBusConnection::connectToBus(address_, "qv-test-client");
  // Shows that the bus itself works, so the failure below comes from nobody owning the
  // notification name. The bus config has no service directories, so none can be started on demand
  // either.
  QVERIFY(clientBus.isConnected());
  NotificationService service(std::make_unique<DbusNotificationPlatform>(clientBus, "Quovana Dezivoz"));
  auto init = test::await(service.initialize());
  QVERIFY(!init.has_value());
  QVERIFY(!service.isInitialized());
  auto shown =
      test::await(service.showNotification(NotificationCategory::TRADING, NotificationPriority::MAX, "t", "b"));
  QVERIFY(!shown.has_value());
  // Neither the explicit attempt nor the one inside showNotification may take an id.
  QCOMPARE(service.peekNextNotificationId(), 1000);
}

// The application's platform joins the session bus when a notification is first
// wanted, not when it is made at start-up. The process's session bus connection
// is made once, so this is the only case that uses it.
void DbusNotificationTest::sessionBusJoinedAtFirstUse() {
  // The name Qt gives to the connection behind QDBusConnection::sessionBus(). Constructing a
  // QDBusConnection from a name only looks it up and opens nothing, so the checks below do not
  // disturb what they measure.
  const QString kDefaultSessionBus = "qt_default_session_bus";
  auto serverBus = QDBusConnection::connectToBus(address_, "qv-test-server");
  FakeNotificationServer server;
  QVERIFY(serverBus.registerService(DbusNotificationPlatform::kService));
  QVERIFY(serverBus.registerObject(DbusNotificationPlatform::kPath, &server, QDBusConnection::ExportAllSlots));
  // Must be set before the first use of the session bus, because the address is read when that
  // connection is opened.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());

  NotificationService service(std::make_unique<DbusNotificationPlatform>("Quovana Dezivoz"));
  // The platform exists by now, yet it must not have joined the bus.
  QVERIFY(!QDBusConnection(kDefaultSessionBus).isConnected());
  auto shown = test::await(service.showNotification(NotificationCategory::TRADING, NotificationPriority::HIGH,
                                                    "Margin call", "Margin level 50%"));
  QVERIFY2(shown.has_value(), qPrintable(shown ? QString() : shown.error().message()));
  QVERIFY(QDBusConnection(kDefaultSessionBus).isConnected());
  QCOMPARE(server.calls.size(), 1);
  QCOMPARE(server.calls[0].summary, QString("Margin call"));
}
