#pragma once
// The id of the home shell's tab in front ("quotes", "chart", "trade", "history"
// or "profile"), for pages that work periodically only while their tab shows.
// Only the home shell writes it; it keeps its last value when the shell goes.

#include <QObject>
#include <QString>

namespace qv {

class TabActivity : public QObject {
  Q_OBJECT
 public:
  static TabActivity& instance();

  // Empty until the first home shell starts.
  static QString currentTab();
  // Publishes `id` on currentTabChanged when it differs from the held one.
  static void setCurrentTab(const QString& id);

 signals:
  void currentTabChanged(const QString& id);

 private:
  TabActivity() = default;
  QString current_;
};

}  // namespace qv
