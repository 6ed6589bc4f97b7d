/*
 * Shows funding entries as rows under a titled band and redraws them from a state object that does
 * the reading. The state emits `changed`, render() takes what it needs from the state again, and
 * the row widgets are rebuilt when the rows differ from those last shown. The band's control, the
 * retry button and a tap on a row lead to the same refresh() of the state. A row turns its JSON
 * into a look in its constructor, then measures and paints from the same text runs, so its height,
 * chip box and drawing agree. It uses two lines when narrow and a single line of columns from
 * `kWideFrom` up.
 */
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtMath>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/trade/band_button.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"
#include "features/forex/presentation/widgets/trade/section_band.h"

namespace qv {

namespace {

constexpr qreal kFundingStripe = 3.5;
constexpr qreal kFundingPadLeft = 12;
constexpr qreal kFundingPadRight = 16;
constexpr qreal kFundingPadV = 9;
constexpr qreal kFundingLineGap = 4;
constexpr qreal kChipPadH = 6;
constexpr qreal kChipPadV = 2;
constexpr qreal kChipRadius = 3;
constexpr qreal kChipTextSize = 10.5;
constexpr int kEmptyLineHeight = 44;
constexpr int kControlIcon = 14;

Mt5TextRun chipRun(const FundingStatusRowLook& look) {
  return {look.chipText, QColor::fromRgba(look.chipColor), kChipTextSize, 700};
}

// The padding is added on both sides: text 40 wide and 13 high gives a chip of 52 by 17.
QSizeF chipSize(const FundingStatusRowLook& look) {
  const Mt5TextRun run = chipRun(look);
  return {run.width() + 2 * kChipPadH, mt5LineBox({run}).height + 2 * kChipPadV};
}

struct FundingRowLines {
  QList<Mt5TextRun> left1, right1, left2;
};

// The time comes first in `left2`, with the reference second when there is one. paintWide() takes
// the two by position, so keep this order.
FundingRowLines linesOf(const FundingStatusRowLook& look, const GlobalThemeExtensions& t) {
  FundingRowLines lines;
  lines.left1 = {{look.kind + QStringLiteral("  "), t.textPrimary(), 13.5, 800},
                 {QStringLiteral("\u00B7 ") + look.method, QColor::fromRgba(look.accent), 12.5, 700}};
  lines.right1 = {{look.amount, QColor::fromRgba(look.accent), 14.5, 800}};
  lines.left2 = {{look.time, t.textSecondary(), 11.5, 400}};
  if (!look.reference.isEmpty()) {
    // The leading spaces separate the reference from the time on the narrow line; paintWide()
    // trims them, as its column makes the gap.
    lines.left2.append({QStringLiteral("   #") + look.reference, t.textTertiary(), 11.5, 500});
  }
  return lines;
}

// The chip's padding can make it taller than the text beside it, so the line takes the higher of
// the two.
qreal secondLineHeight(const FundingRowLines& lines, const FundingStatusRowLook& look) {
  return std::max(mt5LineBox(lines.left2).height, chipSize(look).height());
}

// The tracker's control: a sync icon and its label in blue; a tint under the pointer.
class FundingControlButton : public BandButton {
 public:
  explicit FundingControlButton(QWidget* parent = nullptr) : BandButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  // The 12 is 6 before the icon and 6 after the label, matching the offsets in paintEvent(). A
  // label 50 wide gives 14 + 4 + 50 + 12 = 80.
  QSize sizeHint() const override { return QSize(qCeil(kControlIcon + 4 + labelRun().width() + 12), 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = QColor::fromRgba(FundingTrackerColors::kIdleBlue);
    // Keyboard focus gets the same tint as the pointer, so the focused control can be seen;
    // pressing doubles the tint.
    if (underMouse() || isDown() || hasKeyboardFocus()) {
      QColor tint = blue;
      tint.setAlphaF(isDown() ? 0.16 : 0.08);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const qreal iconTop = (height() - kControlIcon) / 2.0;
    QvIcons::paint(p, QRectF(6, iconTop, kControlIcon, kControlIcon), QStringLiteral("sync"), blue);
    const Mt5TextRun run = labelRun();
    const qreal top = (height() - mt5LineBox({run}).height) / 2;
    drawMt5Line(p, top, 6 + kControlIcon + 4, width(), {run});
  }

 private:
  Mt5TextRun labelRun() const { return {text(), QColor::fromRgba(FundingTrackerColors::kIdleBlue), 11, 800}; }
};

}  // namespace

// The line shown without rows, with the time of the last update at its right end.
class FundingEmptyLine : public QWidget {
 public:
  FundingEmptyLine() {
    setFixedHeight(kEmptyLineHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  void setTexts(const QString& message, const QString& stamp) {
    // render() passes the texts on every change of the state; equal ones cause no repaint. New
    // ones need no layout pass either, as the height is fixed.
    if (message == message_ && stamp == stamp_) return;
    message_ = message;
    stamp_ = stamp;
    update();
  }
  const QString& message() const { return message_; }
  const QString& stamp() const { return stamp_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    const Mt5TextRun text{message_, t.textSecondary(), 12.5, 500};
    QList<Mt5TextRun> right;
    if (!stamp_.isEmpty()) right.append({stamp_, t.textTertiary(), 11, 500});
    // Measured over both sides together, so the message and the stamp share one line box centred
    // in the fixed height.
    const qreal top = (height() - mt5LineBox(QList<Mt5TextRun>{text} + right).height) / 2;
    drawMt5Line(p, top, 16, width() - 16, {text}, right);
  }

 private:
  QString message_;
  QString stamp_;
};

// --- Row --------------------------------------------------------------------

FundingStatusRow::FundingStatusRow(const Json& row, std::function<void()> onTap, QWidget* parent)
    : Mt5PressableRow(parent), look_(FundingStatusRowLook::of(row)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Without this flag the layout would not ask heightForWidth(), and the row's height depends on
  // its width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setOnTap(std::move(onTap));
  // The row's words are painted, not held in child labels, so screen readers need them given here.
  setAccessibleName(look_.kind + QStringLiteral(" ") + look_.amount + QStringLiteral(" ") + look_.chipText);
  // Colours are looked up at paint time and the theme does not enter the measurements, so a
  // repaint is enough.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

// The height follows the width the row has now; crossing `kWideFrom` asks the
// layout again (resizeEvent).
QSize FundingStatusRow::sizeHint() const {
  return QSize(360, heightForWidth(width()));
}

QSize FundingStatusRow::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void FundingStatusRow::resizeEvent(QResizeEvent* event) {
  Mt5PressableRow::resizeEvent(event);
  // Resizing within one arrangement leaves the height as it is; the layout is asked again when the
  // width passes from one arrangement to the other.
  if ((event->oldSize().width() >= kWideFrom) != isWide()) updateGeometry();
}

int FundingStatusRow::heightForWidth(int w) const {
  const GlobalThemeExtensions t(this);
  const FundingRowLines lines = linesOf(look_, t);
  const qreal first = mt5LineBox(lines.left1 + lines.right1).height;
  if (w >= kWideFrom) return qCeil(2 * kFundingPadV + std::max(first, secondLineHeight(lines, look_)) + 4);
  return qCeil(2 * kFundingPadV + first + kFundingLineGap + secondLineHeight(lines, look_));
}

void FundingStatusRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, kFundingStripe, height()), QColor::fromRgba(look_.stripe));
  if (isWide()) {
    paintWide(p);
  } else {
    paintNarrow(p);
  }
}

namespace {

// The kind and time columns are measured from the left, the amount column from the right; the
// reference takes what remains before the chip. In a row 900 wide, the kind starts at 15.5, the
// time at 315.5, the reference at 485.5 and the amount column at 734.
constexpr qreal kWideKindColumn = 300;
constexpr qreal kWideTimeColumn = 170;
constexpr qreal kWideAmountColumn = 150;

// The status chip's box with its right edge at `right`, centred on a line from
// `top` `lineHeight` high.
QRectF fundingChipBox(const FundingStatusRowLook& look, qreal right, qreal top, qreal lineHeight) {
  const QSizeF chip = chipSize(look);
  return {right - chip.width(), top + (lineHeight - chip.height()) / 2, chip.width(), chip.height()};
}

void paintFundingChip(QPainter& p, const FundingStatusRowLook& look, const QRectF& box) {
  QColor fill = QColor::fromRgba(look.chipColor);
  fill.setAlphaF(0.14);
  QColor border = QColor::fromRgba(look.chipColor);
  border.setAlphaF(0.55);
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  // A pen is centred on its path, so half a pixel of inset keeps the 1-pixel border inside the
  // box.
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
  drawMt5Line(p, box.top() + kChipPadV, box.left() + kChipPadH, box.right(), {chipRun(look)});
}

}  // namespace

QRectF FundingStatusRow::chipRect() const {
  const qreal right = width() - kFundingPadRight;
  if (isWide()) return fundingChipBox(look_, right - kWideAmountColumn, 0, height());
  const FundingRowLines lines = linesOf(look_, GlobalThemeExtensions(this));
  const qreal secondTop = kFundingPadV + mt5LineBox(lines.left1 + lines.right1).height + kFundingLineGap;
  return fundingChipBox(look_, right, secondTop, secondLineHeight(lines, look_));
}

void FundingStatusRow::paintNarrow(QPainter& p) {
  const FundingRowLines lines = linesOf(look_, GlobalThemeExtensions(this));
  const qreal left = kFundingStripe + kFundingPadLeft;
  const qreal right = width() - kFundingPadRight;
  // This also draws the first line: drawMt5Line() paints it, and its result sets where the second
  // line starts.
  const qreal y = kFundingPadV + drawMt5Line(p, kFundingPadV, left, right, lines.left1, lines.right1) + kFundingLineGap;
  // Second line: the time and reference at the left, the status chip at the right end.
  const qreal lineHeight = secondLineHeight(lines, look_);
  const QRectF chip = chipRect();
  paintFundingChip(p, look_, chip);
  // The text ends 8 before the chip, whose width varies with its words, so the chip's box must be
  // known first.
  drawMt5Line(p, y + (lineHeight - mt5LineBox(lines.left2).height) / 2, left, chip.left() - 8, lines.left2);
}

void FundingStatusRow::paintWide(QPainter& p) {
  // Columns: kind and method, time, reference, then the chip and the amount at the right end.
  const FundingRowLines lines = linesOf(look_, GlobalThemeExtensions(this));
  const qreal left = kFundingStripe + kFundingPadLeft;
  const qreal right = width() - kFundingPadRight;
  const qreal lineHeight = height();
  // The columns have different text sizes, so their runs are centred separately over the whole row
  // height.
  const auto centred = [&](const QList<Mt5TextRun>& runs) { return (lineHeight - mt5LineBox(runs).height) / 2; };
  drawMt5Line(p, centred(lines.left1), left, left + kWideKindColumn - 12, lines.left1);
  const QList<Mt5TextRun> time = {lines.left2.first()};
  drawMt5Line(p, centred(time), left + kWideKindColumn, left + kWideKindColumn + kWideTimeColumn - 12, time);
  // The empty left list leaves the amount alone in its column, set against the right end.
  drawMt5Line(p, centred(lines.right1), right - kWideAmountColumn, right, {}, lines.right1);
  const QRectF chip = chipRect();
  paintFundingChip(p, look_, chip);
  // A second run exists when the row has a reference; otherwise its column stays blank.
  if (lines.left2.size() > 1) {
    Mt5TextRun reference = lines.left2.at(1);
    reference.text = reference.text.trimmed();
    drawMt5Line(p, centred({reference}), left + kWideKindColumn + kWideTimeColumn, chip.left() - 16, {reference});
  }
}

// --- Tracker ----------------------------------------------------------------

Mt5LiveFundingTracker::Mt5LiveFundingTracker(ForexTerminalServices services, Mt5LiveFundingTrackerOptions options,
                                             QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The title is read here, before the options are moved into the state further down.
  band_ = new SectionBand(options.title);
  band_->setObjectName(QStringLiteral("fundingBand"));
  control_ = new FundingControlButton;
  control_->setObjectName(QStringLiteral("fundingControl"));
  spinner_ = new CircularProgressIndicator(14, 2);
  band_->addTrailing(spinner_);
  band_->addTrailing(control_);
  column->addWidget(band_);

  // Widgets made without a parent get one from the layout they join, and Qt then deletes them with
  // the tracker.
  column->addWidget(empty_ = new FundingEmptyLine);
  failed_ = new QWidget;
  failed_->setObjectName(QStringLiteral("fundingReadError"));
  auto* failedRow = new QHBoxLayout(failed_);
  failedRow->setContentsMargins(16, 6, 10, 6);
  failedRow->setSpacing(12);
  failedText_ = new ThemedLabel(
      QString(), [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 500, 12.5); });
  failedText_->setTextFormat(Qt::PlainText);  // the backend's text
  failedText_->setWordWrap(true);
  failedRow->addWidget(failedText_, 1);
  auto* retry = new QPushButton(QStringLiteral("Try Again"));
  retry->setObjectName(QStringLiteral("fundingRetry"));
  retry->setProperty("variant", QStringLiteral("text"));
  retry->setCursor(Qt::PointingHandCursor);
  failedRow->addWidget(retry_ = retry, 0, Qt::AlignVCenter);
  failed_->hide();
  column->addWidget(failed_);
  list_ = new QWidget;
  auto* rows = new QVBoxLayout(list_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  column->addWidget(list_);

  // The state starts loading as it is made: it must exist before the first render.
  state_ = new Mt5LiveFundingTrackerState(std::move(services), std::move(options), this);
  // A `changed` emitted while the state was being made came before this connection; the render()
  // below shows whatever it had reached by then.
  connect(state_, &Mt5LiveFundingTrackerState::changed, this, &Mt5LiveFundingTracker::render);
  connect(control_, &QAbstractButton::clicked, this, [this] { runDetached(state_->refresh()); });
  connect(retry_, &QAbstractButton::clicked, this, [this] { runDetached(state_->refresh()); });
  render();
}

QAbstractButton* Mt5LiveFundingTracker::control() const {
  // isHidden() tells what render() chose for the widget itself. isVisible() would also be false
  // while the window or a parent is not shown.
  return control_->isHidden() ? nullptr : control_;
}

QString Mt5LiveFundingTracker::controlText() const {
  return control_->isHidden() ? QString() : control_->text();
}

bool Mt5LiveFundingTracker::isSpinnerShown() const {
  return !spinner_->isHidden();
}

QString Mt5LiveFundingTracker::emptyText() const {
  return empty_->isHidden() ? QString() : empty_->message();
}

QString Mt5LiveFundingTracker::stampText() const {
  return empty_->isHidden() ? QString() : empty_->stamp();
}

QString Mt5LiveFundingTracker::readErrorText() const {
  return failed_->isHidden() ? QString() : failedText_->text();
}

void Mt5LiveFundingTracker::render() {
  const Mt5LiveFundingTrackerState& s = *state_;
  // This one flag picks the dot's colour, the control's label and its tooltip, so the three agree.
  const bool live = s.hasPendingOrActiveGateway();
  band_->setLabel(s.options().title);
  band_->setDot(QColor::fromRgba(live ? FundingTrackerColors::kLiveAmber : FundingTrackerColors::kIdleBlue));
  // The spinner takes the control's place while loading, so the control cannot be clicked then; a
  // tap on a row still can.
  spinner_->setVisible(s.isLoading());
  control_->setVisible(!s.isLoading());
  control_->setText(live ? kLiveLabel : kCheckLabel);
  control_->setToolTip(live ? QStringLiteral("Checking every 4 seconds") : QStringLiteral("Check the status now"));
  control_->updateGeometry();
  band_->update();

  // A failed read says so above the rows an earlier read brought, if any.
  const std::optional<QString> error = s.readError();
  failed_->setVisible(error.has_value());
  if (error) failedText_->setText(*error);
  // An error without rows shows the error alone, an error with rows shows both, and no rows
  // without an error shows the empty line.
  const bool empty = s.rows().isEmpty();
  empty_->setVisible(empty && !error);
  list_->setVisible(!empty);
  if (empty) {
    // The empty words only once a read has answered.
    const QString message = s.isLoading() || !s.lastUpdate() ? kCheckingText : s.noRowsText();
    // The stamp depends on the last update alone, so during a reload an earlier time can stand
    // beside the checking words.
    empty_->setTexts(message, s.lastUpdate() ? s.lastUpdate()->toString(QStringLiteral("HH:mm:ss")) : QString());
  }
  // A read that brings the same rows keeps their widgets, and with them any hover, press or focus.
  if (s.rows() != shownRows_) rebuildRows();
}

void Mt5LiveFundingTracker::rebuildRows() {
  shownRows_ = state_->rows();
  // The cast relies on the constructor having given `list_` a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(list_->layout());
  // Later: the row whose tap led here may still be handling its input.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Deletion waits for the event loop, so the old row is hidden at once to keep it from
      // showing among the new ones.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, which must be deleted separately; that does not delete
    // its widget.
    delete item;
  }
  // The old pointers are dropped here, as their widgets are already due for deletion.
  rowWidgets_.clear();
  for (const Json& row : shownRows_) {
    auto* widget = new FundingStatusRow(row, [this] { runDetached(state_->refresh()); });
    // Dividers are not kept in this list: three rows make six layout items but three entries here.
    rowWidgets_.append(widget);
    column->addWidget(widget);
    column->addWidget(new HairlineDivider());
  }
}

}  // namespace qv
