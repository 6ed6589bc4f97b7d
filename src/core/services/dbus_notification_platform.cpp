/*
 * Shows desktop notifications by asynchronous D-Bus calls, awaiting each reply instead of blocking
 * the event loop. initialize() checks that the bus and the notification service answer and notes
 * whether the server reads markup in the body. show() relies on that note to decide on escaping,
 * so initialize() has to complete first. Both report a failure in their Result.
 */
#include "core/services/dbus_notification_platform.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <memory>

#include "core/config/app_config.h"

namespace qv {

namespace {

// Tries the configured name, then Qt's application name, then a fixed text, so the name is not
// empty as long as the configured one is not.
QString defaultAppName() {
  if (AppConfig::isInitialized()) return AppConfig::appName();
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Quovana Dezivoz") : name;
}

// Waits for the reply of an asynchronous bus call.
QCoro::Task<QDBusMessage> awaitReply(QDBusPendingCall call) {
  // The watcher reports a call that has already finished on the next loop pass.
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(call);
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  // A failed call also comes back as a message, of a type other than ReplyMessage, so callers must
  // test the type before using the arguments.
  co_return watcher->reply();
}

Failure busFailure(const QString& what, const QDBusMessage& reply) {
  return UnknownFailure(what + QStringLiteral(": ") + reply.errorMessage(), reply.errorName());
}

}  // namespace

DbusNotificationPlatform::DbusNotificationPlatform(QString appName)
    : DbusNotificationPlatform(std::nullopt, std::move(appName)) {}

DbusNotificationPlatform::DbusNotificationPlatform(QDBusConnection bus, QString appName)
    : DbusNotificationPlatform(std::optional<QDBusConnection>(std::move(bus)), std::move(appName)) {}

DbusNotificationPlatform::DbusNotificationPlatform(std::optional<QDBusConnection> bus, QString appName)
    : bus_(std::move(bus)), appName_(appName.isEmpty() ? defaultAppName() : std::move(appName)) {}

// Without a connection passed in, the session bus is fetched on first use and kept for later
// calls.
QDBusConnection& DbusNotificationPlatform::bus() {
  if (!bus_) bus_ = QDBusConnection::sessionBus();
  return *bus_;
}

QCoro::Task<Result<void>> DbusNotificationPlatform::initialize() {
  if (!bus().isConnected()) {
    co_return fail(UnknownFailure(QStringLiteral("The session bus is not reachable: ") + bus().lastError().message()));
  }
  // Asking for the capabilities also starts a notification server that is activated on demand.
  const auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
  const QDBusMessage reply = co_await awaitReply(bus().asyncCall(call));
  if (reply.type() != QDBusMessage::ReplyMessage) {
    co_return fail(busFailure(QStringLiteral("No desktop notification service"), reply));
  }
  // value(0) on an empty argument list gives an invalid QVariant, which becomes an empty list: the
  // server then counts as not reading markup.
  const QStringList capabilities = reply.arguments().value(0).toStringList();
  bodyMarkup_ = capabilities.contains(QStringLiteral("body-markup"));
  co_return Result<void>{};
}

QCoro::Task<Result<void>> DbusNotificationPlatform::show(int id, NotificationDetails details, QString title,
                                                         QString body) {
  Q_UNUSED(id);  // the server numbers its own notifications; ours stay internal
  constexpr uchar kUrgencyNormal = 1;
  constexpr uchar kUrgencyCritical = 2;
  QVariantMap hints;
  // The notification protocol wants the urgency as a single byte, so the value is wrapped as
  // uchar; a plain int would travel as another D-Bus type.
  hints.insert(QStringLiteral("urgency"),
               QVariant::fromValue<uchar>(details.urgency == NotificationDetails::Urgency::Critical ? kUrgencyCritical
                                                                                                    : kUrgencyNormal));
  if (!details.categoryTag.isEmpty()) hints.insert(QStringLiteral("category"), details.categoryTag);

  auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // Order and types must match the signature of Notify: name, id to replace, icon, title, body,
  // actions, hints, time-out. The id 0 asks for a new notification instead of replacing one, and
  // the icon and actions stay empty.
  call << appName_ << uint(0) << QString() << title << plainBody(body, bodyMarkup_) << QStringList() << hints
       << qint32(details.expireTimeoutMs);
  const QDBusMessage reply = co_await awaitReply(bus().asyncCall(call));
  if (reply.type() != QDBusMessage::ReplyMessage) {
    co_return fail(busFailure(QStringLiteral("The desktop notification was not shown"), reply));
  }
  co_return Result<void>{};
}

// Escapes the body for a server that reads markup, so that "a < b" shows as written; for others
// the escapes themselves would be visible. Each character of the input is looked at once, so the
// "&" of an added escape is not escaped again.
QString DbusNotificationPlatform::plainBody(const QString& body, bool serverReadsMarkup) {
  if (!serverReadsMarkup) return body;
  QString out;
  out.reserve(body.size());
  for (QChar c : body) {
    if (c == u'&') {
      out += QStringLiteral("&amp;");
    } else if (c == u'<') {
      out += QStringLiteral("&lt;");
    } else if (c == u'>') {
      out += QStringLiteral("&gt;");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qv
