#pragma once

#include <QWidget>

namespace qv {

class ThemedLabel;

// A full-width warning strip with the maintenance message.
class MaintenanceBanner : public QWidget {
  Q_OBJECT
 public:
  explicit MaintenanceBanner(const QString& message, QWidget* parent = nullptr);
  void setMessage(const QString& message);
  QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* text_;
};

}  // namespace qv
