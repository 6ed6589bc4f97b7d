#pragma once
// The chart's one-click trade bar: a 46 px strip of three parts in 4 : 5 : 4,
// SELL with the live bid, a lot stepper, BUY with the live ask. It holds no state
// of its own: the page hands it a ForexOneClickBarView on each rebuild and gets
// the taps back through the callbacks. A side's panel is red or blue, grey while
// the symbol is closed, trading is halted or that side has a reason not to trade,
// and takes taps only when its side has no reason and no order runs.

#include <QColor>
#include <QWidget>
#include <functional>

#include "features/forex/presentation/models/forex_one_click_bar_view.h"

class QVariantAnimation;

namespace qv {

struct Mt5OneClickTradeBarActions {
  std::function<void()> onLotsDown;
  std::function<void()> onLotsUp;
  std::function<void()> onEditLots;
  std::function<void()> onSell;
  std::function<void()> onBuy;
};

// One side of the bar: its label at the top left, its price a little right of
// and below the centre, on a colour that changes over 200 ms.
class Mt5OneClickSidePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kSellRed = 0xFFD93025;
  static constexpr QRgb kBuyBlue = 0xFF1A73E8;
  static constexpr QRgb kGrey = 0xFF8C929C;
  static constexpr int kColourChangeMs = 200;

  Mt5OneClickSidePanel(QString label, QRgb colour, std::function<void()> onTap, QWidget* parent = nullptr);

  void set(std::optional<double> price, int digits, bool grey, bool takesTaps);
  const QString& label() const { return label_; }
  std::optional<double> price() const { return price_; }
  bool takesTaps() const { return takesTaps_; }
  // The colour the panel shows once its change has run.
  QColor targetColour() const { return target_; }
  QColor shownColour() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString label_;
  QRgb colour_;
  std::function<void()> onTap_;
  std::optional<double> price_;
  int digits_ = 5;
  bool takesTaps_ = false;
  bool painted_ = false;
  QColor target_;
  QColor shown_;
  QVariantAnimation* fade_;
};

class Mt5OneClickTradeBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 46;
  static constexpr int kChevronWidth = 34;
  static constexpr int kChevronIcon = 19;

  explicit Mt5OneClickTradeBar(Mt5OneClickTradeBarActions actions, QWidget* parent = nullptr);

  void setView(const ForexOneClickBarView& view);
  const ForexOneClickBarView& view() const { return view_; }

  Mt5OneClickSidePanel* sellPanel() const { return sell_; }
  Mt5OneClickSidePanel* buyPanel() const { return buy_; }
  QWidget* lotsDown() const { return down_; }
  QWidget* lotsUp() const { return up_; }
  QWidget* lotsText() const { return lots_; }
  QString lotsShown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Mt5OneClickTradeBarActions actions_;
  ForexOneClickBarView view_;
  Mt5OneClickSidePanel* sell_;
  Mt5OneClickSidePanel* buy_;
  QWidget* down_;
  QWidget* up_;
  QWidget* lots_;
};

}  // namespace qv
