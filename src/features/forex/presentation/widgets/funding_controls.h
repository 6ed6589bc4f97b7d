#pragma once
// The controls the deposit and withdraw pages share: the chips (quick amounts), the
// rail row with its radio mark, the 44 px submit button, the page background with
// its bottom bar, and the hairline between rows.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include "features/forex/presentation/models/funding_form.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"

class QHBoxLayout;
class QLineEdit;
class QTimer;
class QVBoxLayout;

#include "core/widgets/hairline_divider.h"

namespace qv {

class Mt5DottedSummaryRow;

// A rounded chip with a short text, in the accent colour when selected (the
// quick amounts, the withdraw page's network chains).
class FundingChip : public QAbstractButton {
  Q_OBJECT
 public:
  explicit FundingChip(const QString& text, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_ = false;
};

// A quick amount: "$" and the amount ("$50", "$62.50").
class FundingAmountChip : public FundingChip {
  Q_OBJECT
 public:
  explicit FundingAmountChip(double amount, QWidget* parent = nullptr);
  double amount() const { return amount_; }

 private:
  double amount_;
};

// What a rail row shows: its icon, title, an optional badge and a one-line subtitle.
struct FundingRailLook {
  QString icon;
  QString title;
  QString subtitle;
  QString badge;  // empty: none
  QColor badgeColor;
};

// One rail: its icon, title, badge, one-line subtitle and radio mark; the selected
// one has a bar on its left edge, its title and mark in the accent colour.
class FundingRailRow : public Mt5PressableRow {
  Q_OBJECT
 public:
  static constexpr int kHeight = 68;

  explicit FundingRailRow(FundingRailLook look, QWidget* parent = nullptr);
  const FundingRailLook& look() const { return look_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override { return QSize(360, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FundingRailLook look_;
  bool selected_ = false;
};

// The 44 px submit button in the accent colour: an icon and the label, or a small
// white spinner while busy.
class FundingSubmitButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit FundingSubmitButton(QString icon, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  QSize sizeHint() const override { return QSize(320, 44); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  bool busy_ = false;
  int phase_ = 0;
  QTimer* spin_;
};

// The page background behind a funding page's scrolling column.
class FundingBackground : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The bar holding the submit button, with a hairline above it.
class FundingBottomBar : public FundingBackground {
  Q_OBJECT
 public:
  using FundingBackground::FundingBackground;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The hairline between rail rows, indented 16 px.
HairlineLook fundingDividerLook();

// The label-value lines of a funding page, in the order added, found again by label.
class FundingSummaryRows {
 public:
  // Adds a line to `into`, indented 16 px.
  Mt5DottedSummaryRow* add(QVBoxLayout* into, const QString& label);
  Mt5DottedSummaryRow* at(int index) const { return rows_.at(index); }
  // The value of the line with this label; empty when none.
  QString valueOf(const QString& label) const;

 private:
  QList<Mt5DottedSummaryRow*> rows_;
};

// Adds the scrolling body of a funding page to `page` and gives the layout of its
// centred column (at most `maxWidth` wide) on the page background.
QVBoxLayout* addFundingScrollBody(QVBoxLayout* page, int maxWidth);
// Adds the bottom bar with its submit button (showing `icon`) to `page`.
FundingSubmitButton* addFundingSubmitBar(QVBoxLayout* page, const QString& icon, int maxWidth);
// Adds the amount line to `into`: a large "$" before a field that takes only 0-9,
// "." and ","; `trailing` (may be null) follows the field. Gives the field.
QLineEdit* addFundingAmountRow(QVBoxLayout* into, const QString& placeholder, const QString& accessibleName,
                               QWidget* trailing);
// Shows `notice` in the window's snack bar, on red when it reports a failure.
void showFundingNotice(QWidget* from, const FundingNotice& notice);

}  // namespace qv
