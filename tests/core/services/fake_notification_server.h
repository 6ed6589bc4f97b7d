#pragma once
// A stand-in for the desktop's notification server: answers the capability
// query and records every Notify call that reaches it over the bus.

#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
  };

  QStringList capabilities{QStringLiteral("body")};
  QList<Call> calls;

 public slots:
  QStringList GetCapabilities() { return capabilities; }
  uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int expireTimeout) {
    calls.append({appName, replacesId, icon, summary, body, actions, hints, expireTimeout});
    return uint(calls.size());
  }
};
