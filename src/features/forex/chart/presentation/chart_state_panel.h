#pragma once
// The chart area's placeholder: an icon, a message and one action ("Retry" after
// a failed load, "Refresh" for an empty history).

#include <QWidget>
#include <functional>

class QPushButton;

namespace qv {

class QvIconView;
class ThemedLabel;

class ChartStatePanel : public QWidget {
  Q_OBJECT
 public:
  explicit ChartStatePanel(QWidget* parent = nullptr);

  void showState(const QString& icon, const QString& message, const QString& actionLabel,
                 std::function<void()> onAction);
  QString message() const;
  QString actionLabel() const;
  QString icon() const;
  // Runs the action, as a press of its button does.
  void triggerAction();

 private:
  static constexpr int kOneLineChars = 56;
  static constexpr int kWrapWidth = 360;

  QWidget* iconHost_ = nullptr;
  QvIconView* icon_ = nullptr;
  ThemedLabel* message_ = nullptr;
  QPushButton* action_ = nullptr;
  std::function<void()> onAction_;
};

}  // namespace qv
