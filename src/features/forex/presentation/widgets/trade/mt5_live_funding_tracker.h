#pragma once
// The live funding tracker the deposit, withdraw and profile pages embed: a band
// with the live dot, the title and the "LIVE (4s)" / "CHECK STATUS" control, then
// the account's latest deposits and withdrawals, each with its gateway status
// chip. The embedding page keeps `state()` to reload it after a payment.

#include <QList>
#include <QRectF>
#include <QWidget>

#include "features/forex/presentation/models/mt5_live_funding_tracker_state.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"

class QAbstractButton;

namespace qv {

class CircularProgressIndicator;
class FundingEmptyLine;
class SectionBand;
class ThemedLabel;

// One ledger row: the kind stripe, kind, method and signed amount, then the time,
// the reference and the status chip. From `kWideFrom` px on, everything sits on one
// line in columns, the amount at the right end. A tap runs `onTap`.
class FundingStatusRow : public Mt5PressableRow {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 900;

  FundingStatusRow(const Json& row, std::function<void()> onTap, QWidget* parent = nullptr);

  const FundingStatusRowLook& look() const { return look_; }
  bool isWide() const { return width() >= kWideFrom; }
  // Where the status chip is drawn, in the row's coordinates.
  QRectF chipRect() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void paintNarrow(QPainter& p);
  void paintWide(QPainter& p);

  FundingStatusRowLook look_;
};

class Mt5LiveFundingTracker : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kLiveLabel = QStringLiteral("LIVE (4s)");
  static inline const QString kCheckLabel = QStringLiteral("CHECK STATUS");
  static inline const QString kCheckingText = QStringLiteral("Checking live funding status\u2026");

  Mt5LiveFundingTracker(ForexTerminalServices services, Mt5LiveFundingTrackerOptions options,
                        QWidget* parent = nullptr);

  Mt5LiveFundingTrackerState* state() const { return state_; }
  void setOptions(Mt5LiveFundingTrackerOptions options) { state_->setOptions(std::move(options)); }

  // What is on screen, for tests and the embedding pages.
  SectionBand* band() const { return band_; }
  // Null while loading (the spinner shows instead).
  QAbstractButton* control() const;
  QString controlText() const;
  bool isSpinnerShown() const;
  // The line shown without rows; empty while rows show.
  QString emptyText() const;
  // "HH:mm:ss" of the last update on the empty line; empty before a load ends.
  QString stampText() const;
  // The words of a failed read; empty unless the last read failed.
  QString readErrorText() const;
  // Reads again after a failed read; hidden with its words.
  QAbstractButton* retryButton() const { return retry_; }
  QList<FundingStatusRow*> rowWidgets() const { return rowWidgets_; }

 private:
  void render();
  void rebuildRows();

  Mt5LiveFundingTrackerState* state_;
  SectionBand* band_;
  QAbstractButton* control_;
  CircularProgressIndicator* spinner_;
  FundingEmptyLine* empty_;
  QWidget* failed_;
  ThemedLabel* failedText_;
  QAbstractButton* retry_;
  QWidget* list_;
  QList<FundingStatusRow*> rowWidgets_;
  QList<Json> shownRows_;
};

}  // namespace qv
