#pragma once
// The app-wide maintenance flag. Code that talks to the backend reports its
// errors here: one that looks like a server in maintenance turns the flag on, and
// the next success turns it off. Every value set is published, changed or not.

#include <QObject>
#include <QString>
#include <exception>
#include <optional>

namespace qv {

class MaintenanceService : public QObject {
  Q_OBJECT
 public:
  static inline const QString kDefaultMessage = QStringLiteral("Server maintenance in progress");
  static inline const QString kOfflineMessage = QStringLiteral("Server is under maintenance. Using offline mode.");

  using QObject::QObject;

  bool isMaintenanceMode() const { return maintenance_; }
  const QString& maintenanceMessage() const { return message_; }

  void setMaintenanceMode(bool on, std::optional<QString> message = std::nullopt);
  // Keeps the last message.
  void clearMaintenanceMode() { setMaintenanceMode(false); }

  static bool isMaintenanceError(const QString& errorText);
  static bool isMaintenanceError(const std::exception& error);
  // `source` names the caller for diagnostics only.
  void handleServiceError(const QString& errorText, const QString& source);

 signals:
  void maintenanceStream(bool on);

 private:
  bool maintenance_ = false;
  QString message_ = kDefaultMessage;
};

}  // namespace qv
