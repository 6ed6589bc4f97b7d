/*
 * Draws the one-click strip and turns taps on its parts into the caller's callbacks. Data goes one
 * way: setView() stores a view and pushes it into the two side panels and the lots text, which
 * repaint when what they show changes. Taps go the other way, from the part to the matching
 * callback, and nothing changes on the bar until the next setView(). Each side panel keeps a
 * target colour and a shown colour, and an animation moves the second towards the first.
 */
#include "features/forex/presentation/widgets/trade/mt5_one_click_trade_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

namespace qv {

namespace {

// Where the price sits in its panel, as fractions from the centre (−1 … 1).
constexpr qreal kOneClickPriceAlignX = 0.1;
constexpr qreal kOneClickPriceAlignY = 0.45;

// A tappable strip as high as the bar with a chevron in the secondary text colour.
class OneClickChevron : public QWidget {
 public:
  OneClickChevron(QString icon, QString name, std::function<void()> onTap)
      : icon_(std::move(icon)), onTap_(std::move(onTap)) {
    setFixedWidth(Mt5OneClickTradeBar::kChevronWidth);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Mt5OneClickTradeBar::kChevronIcon;
    QvIcons::paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), icon_,
                   GlobalThemeExtensions(this).textSecondary());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the bounds check lets the user call off a tap by dragging away.
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  QString icon_;
  std::function<void()> onTap_;
};

// The lot size between the chevrons; a tap edits it.
class OneClickLotsText : public QWidget {
 public:
  explicit OneClickLotsText(std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Lot size"));
  }
  void setText(const QString& text) {
    // setView() passes the lots each time, so text that hasn't changed must not cost a repaint.
    if (text == text_) return;
    text_ = text;
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Mt5TextRun run{text_, GlobalThemeExtensions(this).textPrimary(), 16, 600};
    const qreal w = run.width();
    const Mt5LineBox box = mt5LineBox({run});
    const qreal left = (width() - w) / 2;
    drawMt5Line(p, (height() - box.height) / 2, left, left + w + 1, {run});
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  QString text_;
  std::function<void()> onTap_;
};

// Scales the border colour's own alpha instead of replacing it, so a translucent theme border gets
// fainter still: 0.5 becomes 0.3.
QColor oneClickLine(const QWidget* widget) {
  QColor line = GlobalThemeExtensions(widget).borderColor();
  line.setAlphaF(line.alphaF() * 0.6f);
  return line;
}

}  // namespace

// --- Side panel -----------------------------------------------------------------

Mt5OneClickSidePanel::Mt5OneClickSidePanel(QString label, QRgb colour, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      colour_(colour),
      onTap_(std::move(onTap)),
      target_(QColor::fromRgba(kGrey)),
      shown_(target_),
      fade_(new QVariantAnimation(this)) {
  setObjectName(label_.toLower() + QStringLiteral("Panel"));
  setAccessibleName(label_);
  fade_->setDuration(kColourChangeMs);
  // Each animation step stores the blended colour in shown_, the one paintEvent() fills with;
  // target_ already holds the final colour.
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shown_ = value.value<QColor>();
    update();
  });
}

// Handles the price and the colour apart: a new price repaints at once, whereas a new colour
// fades. Comparing the optionals also notices a price that appears or goes away.
void Mt5OneClickSidePanel::set(std::optional<double> price, int digits, bool grey, bool takesTaps) {
  const QColor target = QColor::fromRgba(grey ? kGrey : colour_);
  if (price != price_ || digits != digits_) {
    price_ = price;
    digits_ = digits;
    update();
  }
  takesTaps_ = takesTaps;
  setCursor(takesTaps ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Leaves a running fade alone; otherwise each price update would restart it before it could
  // finish.
  if (target == target_) return;
  target_ = target;
  if (!painted_) {
    // The first colour shows at once; only later changes fade.
    shown_ = target;
    update();
    return;
  }
  // Starting from the colour on screen now, not from the old target, lets a change in the middle
  // of a fade carry on without a jump.
  fade_->stop();
  fade_->setStartValue(shown_);
  fade_->setEndValue(target_);
  fade_->start();
}

void Mt5OneClickSidePanel::paintEvent(QPaintEvent*) {
  painted_ = true;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), shown_);
  QColor labelColour(Qt::white);
  labelColour.setAlphaF(0.92f);
  drawMt5Line(p, 3, 6, width() - 6, {{label_, labelColour, 10, 600}});
  const Mt5PriceSizes sizes = Mt5PriceSizes::oneClickBar();
  const Mt5PriceCut cut = cutMt5Price(price_, digits_);
  const qreal w = mt5PriceWidth(cut, sizes);
  const qreal h = mt5PriceHeight(sizes);
  // An alignment of 0 would centre the price and 1 would push it to the far edge. With 60 px
  // spare, 0.1 gives x = 60 * 1.1 / 2 = 33 instead of 30; the vertical 0.45 works the same way, so
  // 20 px spare gives y = 14.5 instead of 10.
  const qreal x = (width() - w) * (1 + kOneClickPriceAlignX) / 2;
  const qreal y = (height() - h) * (1 + kOneClickPriceAlignY) / 2;
  paintMt5Price(p, QRectF(x, y, w, h), cut, sizes, Qt::white);
}

// takesTaps_ is read on release, so a panel that stops taking taps while it is held down doesn't
// fire.
void Mt5OneClickSidePanel::mouseReleaseEvent(QMouseEvent* event) {
  if (takesTaps_ && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// --- Bar ------------------------------------------------------------------------

Mt5OneClickTradeBar::Mt5OneClickTradeBar(Mt5OneClickTradeBarActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("oneClickTradeBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  // The thin lines above and below stay clear of the panels.
  row->setContentsMargins(0, 1, 0, 1);
  row->setSpacing(0);
  // Wraps a callback so that one left unset does nothing; calling an empty std::function would
  // throw. The wrapper itself is never empty, so the parts' own onTap_ test doesn't cover this
  // case.
  const auto call = [](const std::function<void()>& f) {
    return [f] {
      if (f) f();
    };
  };
  sell_ = new Mt5OneClickSidePanel(QStringLiteral("SELL"), Mt5OneClickSidePanel::kSellRed, call(actions_.onSell));
  buy_ = new Mt5OneClickSidePanel(QStringLiteral("BUY"), Mt5OneClickSidePanel::kBuyBlue, call(actions_.onBuy));
  // A notice never covers them: a tap on its button must not trade once it has gone.
  keepSnackBarsOff(sell_);
  keepSnackBarsOff(buy_);

  auto* stepper = new QWidget;
  stepper->setObjectName(QStringLiteral("oneClickLotStepper"));
  auto* stepRow = new QHBoxLayout(stepper);
  stepRow->setContentsMargins(0, 0, 0, 0);
  stepRow->setSpacing(0);
  down_ = new OneClickChevron(QStringLiteral("expand_more"), QStringLiteral("Fewer lots"), call(actions_.onLotsDown));
  lots_ = new OneClickLotsText(call(actions_.onEditLots));
  up_ = new OneClickChevron(QStringLiteral("expand_less"), QStringLiteral("More lots"), call(actions_.onLotsUp));
  stepRow->addWidget(down_);
  stepRow->addWidget(lots_, 1);
  stepRow->addWidget(up_);

  // The stretch factors share out the width: 390 px splits into 120, 150 and 120.
  row->addWidget(sell_, 4);
  row->addWidget(stepper, 5);
  row->addWidget(buy_, 4);
  // Pushes the default view so that the parts agree with view_ before the caller's first
  // setView().
  setView(view_);
}

void Mt5OneClickTradeBar::setView(const ForexOneClickBarView& view) {
  view_ = view;
  sell_->set(view.bid, view.digits, view.sellGrey(), view.sellEnabled());
  buy_->set(view.ask, view.digits, view.buyGrey(), view.buyEnabled());
  // lots_ is declared as a plain QWidget because its class is local to this source file. The
  // unchecked cast relies on the constructor storing a OneClickLotsText there, and lotsShown()
  // does too.
  static_cast<OneClickLotsText*>(lots_)->setText(formatMt5Lots(view.lots));
}

QString Mt5OneClickTradeBar::lotsShown() const {
  return static_cast<const OneClickLotsText*>(lots_)->text();
}

void Mt5OneClickTradeBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), GlobalThemeExtensions(this).background());
  const QColor line = oneClickLine(this);
  p.fillRect(QRect(0, 0, width(), 1), line);
  p.fillRect(QRect(0, height() - 1, width(), 1), line);
}

}  // namespace qv
