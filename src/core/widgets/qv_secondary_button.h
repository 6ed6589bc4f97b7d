#pragma once
// A full-width outlined button 48 high: icon, 8 gap, label, all in the primary text colour.

#include <QPushButton>

namespace qv {

class QvSecondaryButton : public QPushButton {
  Q_OBJECT
 public:
  // `iconName` from QvIcons ("add", ...); empty for none.
  QvSecondaryButton(const QString& label, const QString& iconName, std::function<void()> action,
                    QWidget* parent = nullptr);

 private:
  void refreshIcon();
  QString iconName_;
};

}  // namespace qv
