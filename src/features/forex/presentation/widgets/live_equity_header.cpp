/*
 * Draws the equity card and works out its count-up from a start value, an end value and a start
 * time whenever a figure is asked for. setTotals stores the totals, jumps to the new equity or
 * counts towards it, fills the profit and the stats, then calls showEquity. showEquity writes the
 * figure for the current clock time and, while the count runs, starts a timer whose timeout calls
 * it again. The card keeps only a reference to the clock, so the clock has to outlive it.
 */
#include "features/forex/presentation/widgets/live_equity_header.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/utils/money_text.h"
#include "core/widgets/qv_pnl_text.h"
#include "core/widgets/qv_stat.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

constexpr int kLiveDotSize = 7;

QString dollars(double amount) {
  return moneyText(amount, {.symbol = QStringLiteral("$")});
}

QFont equityFigureFont(const QColor& color) {
  return AppFonts::inter(color, 800, 32).font();
}

// The small dot after "TOTAL EQUITY", in the price-up colour.
class LiveEquityDot : public QWidget {
 public:
  LiveEquityDot() { setFixedSize(kLiveDotSize, kLiveDotSize); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(GlobalThemeExtensions(this).priceUpColor());
    p.drawEllipse(QRectF(rect()));
  }
};

}  // namespace

// With both ends equal, isRunning() is false and value() gives the target at any time, so the old
// start time can stay.
void EquityCountUp::jumpTo(double target) {
  from_ = to_ = target;
}

// A repeated target is ignored, so totals that arrive again with the same equity do not restart
// the count. from_ has to be read first, because value() still needs the old end and start time.
// Example: counting from 100 to 200, the figure at 300 ms is 187.5, and a new target of 300 counts
// on from there without a jump.
void EquityCountUp::setTarget(double target, qint64 nowMs) {
  if (target == to_) return;
  from_ = value(nowMs);
  to_ = target;
  startMs_ = nowMs;
}

double EquityCountUp::value(qint64 nowMs) const {
  const double t = std::clamp(double(nowMs - startMs_) / kDurationMs, 0.0, 1.0);
  return from_ + (to_ - from_) * easeOutCubic(t);
}

double EquityCountUp::easeOutCubic(double t) {
  const double rest = 1 - t;
  return 1 - rest * rest * rest;
}

EquityFigure::EquityFigure(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EquityFigure::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

// The width follows the current text, rounded up with 2 px to spare. The colour passed to the font
// plays no part in measuring.
QSize EquityFigure::sizeHint() const {
  const TabularFigures figures(equityFigureFont(Qt::black));
  return QSize(int(std::ceil(figures.width(text_))) + 2, int(std::ceil(figures.metrics().height())));
}

void EquityFigure::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = GlobalThemeExtensions(this).textPrimary();
  const TabularFigures figures(equityFigureFont(ink));
  p.setPen(ink);
  figures.draw(p, QPointF(0, figures.metrics().ascent()), text_);
}

LiveEquityHeader::LiveEquityHeader(Clock& clock, QWidget* parent)
    : QvCard(new QWidget, QMargins(18, 16, 18, 16), parent), clock_(clock) {
  QWidget* body = content();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* title = new QHBoxLayout;
  title->setSpacing(7);
  title->addWidget(new ThemedLabel(QStringLiteral("TOTAL EQUITY"), [](const GlobalThemeExtensions& t) {
    return AppFonts::inter(t.textSecondary(), 700, 11, 0.8);
  }));
  title->addWidget(new LiveEquityDot, 0, Qt::AlignVCenter);
  title->addStretch(1);
  column->addLayout(title);

  auto* figures = new QHBoxLayout;
  figures->setSpacing(12);
  figures->addWidget(equity_ = new EquityFigure, 0, Qt::AlignBottom);
  figures->addWidget(pnl_ = new QvPnlText(0), 0, Qt::AlignBottom);
  figures->addStretch(1);
  column->addLayout(figures);

  auto* stats = new QHBoxLayout;
  stats->setSpacing(28);
  for (const char* label : {"BALANCE", "MARGIN USED", "LIVE ACCOUNTS"}) {
    auto* stat = new QvStat(QString::fromLatin1(label), QString());
    stats_.append(stat);
    stats->addWidget(stat);
  }
  stats->addStretch(1);
  column->addLayout(stats);

  frame_ = clock_.createTimer();
  connect(frame_.get(), &ClockTimer::timeout, this, &LiveEquityHeader::showEquity);
  setTotals({});
}

// Only the first showing jumps to the stored total. Hiding the page and showing it again leaves a
// count as it is.
void LiveEquityHeader::showEvent(QShowEvent* event) {
  QvCard::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  countUp_.jumpTo(totals_.equity.value_or(0));
  showEquity();
}

LiveEquityHeader::~LiveEquityHeader() = default;

// Whether the equity was known has to be read before totals_ is overwritten, as it decides between
// counting and jumping.
void LiveEquityHeader::setTotals(const ForexWalletTotals& totals) {
  const bool wasKnown = totals_.equity.has_value();
  totals_ = totals;
  if (totals.equity) {
    // A total known again shows at once: there is no figure on screen to count from.
    if (appeared_ && wasKnown) {
      countUp_.setTarget(*totals.equity, clock_.nowMs());
    } else {
      countUp_.jumpTo(*totals.equity);
    }
    pnl_->setAmount(*totals.equity - totals.balance);
  } else {
    pnl_->setAmount(0);
    pnl_->setText(kMt5Missing);
  }
  stats_[0]->setValue(dollars(totals.balance));
  stats_[1]->setValue(dollars(totals.margin));
  stats_[2]->setValue(QString::number(totals.liveAccounts));
  showEquity();
}

// An unknown equity also stops the timer, so no later frame replaces the dash with a figure.
void LiveEquityHeader::showEquity() {
  if (!totals_.equity) {
    equity_->setText(kMt5Missing);
    frame_->stop();
    return;
  }
  const qint64 now = clock_.nowMs();
  equity_->setText(dollars(countUp_.value(now)));
  // An active timer is left alone, so totals arriving in quick succession do not push the next
  // frame back. With 8 ms left the delay is 8 and not 16; isRunning() guarantees at least 1 ms.
  if (countUp_.isRunning(now)) {
    // The last frame lands on the end of the count, so the total shows at 600 ms exactly.
    if (!frame_->isActive()) frame_->start(std::min(kFrameMs, countUp_.endMs() - now), true);
  } else {
    frame_->stop();
  }
}

QString LiveEquityHeader::equityText() const {
  return equity_->text();
}

QString LiveEquityHeader::pnlText() const {
  return pnl_->text();
}

QString LiveEquityHeader::statValue(const QString& label) const {
  for (QvStat* stat : stats_) {
    if (stat->labelText()->text() == label) return stat->valueText()->text();
  }
  return {};
}

}  // namespace qv
