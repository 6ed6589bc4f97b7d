#pragma once

#include <QWidget>

namespace qv {

// The stand-alone window shown when the configuration file cannot be loaded.
class ConfigurationErrorApp : public QWidget {
  Q_OBJECT
 public:
  explicit ConfigurationErrorApp(const QString& errorText, QWidget* parent = nullptr);
  QString errorText() const { return errorText_; }

 private:
  QString errorText_;
};

}  // namespace qv
