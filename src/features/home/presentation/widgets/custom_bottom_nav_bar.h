#pragma once
// The shell's tab bar below 720 px: one item per tab in fixed colours (only the
// theme's brightness picks the set). On the trade item a pill with the active
// account's floating profit and loss takes the place of the label.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/home/presentation/utils/home_tabs.h"
#include "features/home/presentation/utils/trade_pnl.h"

class QAbstractButton;

namespace qv {

class ForexSession;
class ForexWebSocketService;
class TradePillTracker;

class CustomBottomNavBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 60;

  CustomBottomNavBar(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect,
                     std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                     Clock& clock = Clock::system(), QWidget* parent = nullptr);
  ~CustomBottomNavBar() override;

  void setCurrentIndex(int index);
  int currentIndex() const { return current_; }

  int itemCount() const { return int(items_.size()); }
  QAbstractButton* item(int index) const { return items_.value(index); }
  // The text the item shows: its label, or the pill's amount on the trade item.
  QString shownText(int index) const;
  // The pill's amount text, none while the trade item shows its label.
  std::optional<QString> pillText() const;
  std::optional<PnlPillColors> pillColors() const;
  BottomNavPalette palette() const;
  TradePillTracker* tracker() const { return tracker_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();

  QList<HomeTab> tabs_;
  int current_;
  std::function<void(int)> onSelect_;
  TradePillTracker* tracker_;
  QList<QAbstractButton*> items_;
};

}  // namespace qv
