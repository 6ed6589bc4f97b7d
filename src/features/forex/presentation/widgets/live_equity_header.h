#pragma once
// The accounts page's live total: "TOTAL EQUITY" with its dot, the total equity
// in large tabular figures counting from the figure shown to a new total over
// 600 ms (ease-out cubic; at once the first time), the floating profit (equity
// minus balance), and the stats BALANCE, MARGIN USED and LIVE ACCOUNTS. A total
// that is not known shows "–" for the equity and the profit.
// Totals given before the header first shows appear at once.

#include <QWidget>
#include <memory>

#include "core/time/clock.h"
#include "core/widgets/qv_card.h"
#include "features/forex/presentation/models/forex_wallet_model.h"

namespace qv {

class QvPnlText;
class QvStat;

// The count-up of the equity figure as a function of time.
class EquityCountUp {
 public:
  static constexpr qint64 kDurationMs = 600;

  // Shows `target` at once.
  void jumpTo(double target);
  // Counts from `value(nowMs)` to `target`.
  void setTarget(double target, qint64 nowMs);
  double value(qint64 nowMs) const;
  double target() const { return to_; }
  qint64 endMs() const { return startMs_ + kDurationMs; }
  bool isRunning(qint64 nowMs) const { return nowMs - startMs_ < kDurationMs && from_ != to_; }

  static double easeOutCubic(double t);

 private:
  double from_ = 0;
  double to_ = 0;
  qint64 startMs_ = 0;
};

// The equity figure, painted in tabular figures so the count does not jitter.
class EquityFigure : public QWidget {
  Q_OBJECT
 public:
  explicit EquityFigure(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

class LiveEquityHeader : public QvCard {
  Q_OBJECT
 public:
  static constexpr qint64 kFrameMs = 16;

  explicit LiveEquityHeader(Clock& clock, QWidget* parent = nullptr);
  ~LiveEquityHeader() override;

  void setTotals(const ForexWalletTotals& totals);
  const ForexWalletTotals& totals() const { return totals_; }

  // What is on screen, for tests.
  QString equityText() const;
  QString pnlText() const;
  QString statValue(const QString& label) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showEquity();

  Clock& clock_;
  ForexWalletTotals totals_;
  EquityCountUp countUp_;
  bool appeared_ = false;  // totals before the first showing appear at once
  std::unique_ptr<ClockTimer> frame_;
  EquityFigure* equity_;
  QvPnlText* pnl_;
  QList<QvStat*> stats_;
};

}  // namespace qv
