/*
 * Holds the painted controls of the funding pages and the helpers that put them into a page.
 * Chips, rail rows and the submit button keep a small state, selected or busy; its setter asks for
 * a repaint, and paintEvent derives everything from that state, the mouse and the current theme.
 * The add functions build nested widgets into a layout the caller passes and return the part the
 * caller goes on to fill or connect. Notices go to the snack bar host found from a widget.
 */
#include "features/forex/presentation/widgets/funding_controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/widgets/content_column.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/models/funding_form.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

// fromRgba takes the alpha from the constant too, so the constants must carry an opaque one for
// the marks to be solid.
const QColor kFundingAccent = QColor::fromRgba(Mt5Colors::kBuyBlue);
const QColor kFundingRed = QColor::fromRgba(Mt5Colors::kSellRed);

}  // namespace

// WA_Hover brings a repaint when the mouse enters or leaves, which the hover tint needs. With
// TabFocus a click does not take the keyboard focus from another field, while Tab still reaches
// the chip.
FundingChip::FundingChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
}

void FundingChip::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

// Measures with the same font as paintEvent, so the text fits; the colour plays no part. A text
// 40.3 px wide gives 41 + 28 = 69 px, about 14 px free on each side.
QSize FundingChip::sizeHint() const {
  const TabularFigures figures(AppFonts::inter(kFundingAccent, 700, 13).font());
  return QSize(int(std::ceil(figures.width(text()))) + 28, 32);
}

void FundingChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  // Half a pixel in on each side keeps the outline inside the widget and a 1 px pen on whole
  // pixels.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = selected_ ? kFundingAccent : t.textPrimary();
  fill.setAlphaF(selected_ ? 0.12 : (underMouse() ? 0.06 : 0.0));
  p.setBrush(fill);
  p.setPen(QPen(selected_ ? kFundingAccent : t.borderColor(), selected_ ? 1.4 : 1));
  p.drawRoundedRect(box, 16, 16);
  const QColor ink = selected_ ? kFundingAccent : t.textPrimary();
  const TabularFigures figures(AppFonts::inter(ink, 700, 13).font());
  p.setPen(ink);
  // Centres the letters by their font heights: at height 32 with ascent 12 and descent 4 the
  // baseline is at 20, so the text spans 8 to 24 around the middle, 16.
  const qreal baseline = (height() + figures.metrics().ascent() - figures.metrics().descent()) / 2;
  figures.draw(p, QPointF((width() - figures.width(text())) / 2, baseline), text());
}

FundingAmountChip::FundingAmountChip(double amount, QWidget* parent)
    : FundingChip(u'$' + fundingAmountText(amount), parent), amount_(amount) {}

// Title, subtitle and badge are only painted, so the title is also set as the accessible name.
FundingRailRow::FundingRailRow(FundingRailLook look, QWidget* parent)
    : Mt5PressableRow(parent), look_(std::move(look)) {
  setFixedHeight(kHeight);
  setAccessibleName(look_.title);
  setAttribute(Qt::WA_Hover);
}

void FundingRailRow::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void FundingRailRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  // Selection wins over hover: a selected row keeps its stronger tint under the mouse.
  if (selected_ || underMouse()) {
    QColor tint = kFundingAccent;
    tint.setAlphaF(selected_ ? 0.06 : 0.03);
    p.fillRect(rect(), tint);
  }
  if (selected_) p.fillRect(QRect(0, 0, 4, height()), kFundingAccent);

  // The rail's icon on a rounded tile.
  const QRectF tile(16, (height() - 40) / 2.0, 40, 40);
  QColor tileFill = selected_ ? kFundingAccent : t.textPrimary();
  tileFill.setAlphaF(selected_ ? 0.12 : 0.06);
  p.setPen(Qt::NoPen);
  p.setBrush(tileFill);
  p.drawRoundedRect(tile, 8, 8);
  // 9 px off each side of the 40 px tile leaves a 22 px icon.
  QvIcons::paint(p, tile.adjusted(9, 9, -9, -9), look_.icon, selected_ ? kFundingAccent : t.textSecondary());

  // The radio mark at the right end.
  const QPointF mark(width() - 28, height() / 2.0);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(selected_ ? kFundingAccent : t.textTertiary(), 2));
  p.drawEllipse(mark, 9, 9);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(kFundingAccent);
    p.drawEllipse(mark, 4.5, 4.5);
  }

  // Title and badge, then the subtitle cut to one line.
  const qreal left = tile.right() + 14;
  // Ends the text 20 px left of the mark's centre, clear of its 9 px radius. In a row 360 px wide
  // the text runs from 70 to 312, so a title has 242 px, or 162 beside a badge.
  const qreal right = mark.x() - 20;
  const QFont titleFont = AppFonts::inter(t.textPrimary(), 700, 14).font();
  const QFontMetricsF titleMetrics(titleFont);
  const qreal badgeRoom = look_.badge.isEmpty() ? 0 : 80;
  // The lower bound of 40 px keeps the width passed on positive in a very narrow row.
  const QString title = titleMetrics.elidedText(look_.title, Qt::ElideRight, std::max(40.0, right - left - badgeRoom));
  p.setFont(titleFont);
  p.setPen(selected_ ? kFundingAccent : t.textPrimary());
  const qreal titleBaseline = height() / 2.0 - 4;
  p.drawText(QPointF(left, titleBaseline), title);

  if (!look_.badge.isEmpty()) {
    const QFont badgeFont = AppFonts::inter(look_.badgeColor, 800, 9.5, 0.5).font();
    const QFontMetricsF badgeMetrics(badgeFont);
    // Placed 8 px after the title as it was cut, not after its full text, so the badge follows a
    // shortened title. The extra 10 px of width leave 5 px on each side of the badge's text.
    const QRectF badge(left + titleMetrics.horizontalAdvance(title) + 8, titleBaseline - titleMetrics.ascent() + 1,
                       badgeMetrics.horizontalAdvance(look_.badge) + 10, badgeMetrics.height() + 2);
    QColor badgeFill = look_.badgeColor;
    badgeFill.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeFill);
    p.drawRoundedRect(badge, 3, 3);
    p.setFont(badgeFont);
    p.setPen(look_.badgeColor);
    p.drawText(badge, Qt::AlignCenter, look_.badge);
  }

  const QFont subtitleFont = AppFonts::inter(t.textSecondary(), 400, 12).font();
  const QFontMetricsF subtitleMetrics(subtitleFont);
  p.setFont(subtitleFont);
  p.setPen(t.textSecondary());
  // The subtitle has the full width, since the badge stands only in the title's line; the bound of
  // 0 keeps a narrow row from asking for a negative width.
  p.drawText(QPointF(left, height() / 2.0 + 4 + subtitleMetrics.ascent()),
             subtitleMetrics.elidedText(look_.subtitle, Qt::ElideRight, std::max(0.0, right - left)));
}

// Each tick moves the mark by one of 36 phases, so at 40 ms a turn takes 1.44 s. The timer is a
// child of the button and runs only while it is busy.
FundingSubmitButton::FundingSubmitButton(QString icon, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), spin_(new QTimer(this)) {
  setFixedHeight(44);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  spin_->setInterval(40);
  connect(spin_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % 36;
    update();
  });
}

// Changes only the mark and its timer; the text and the enabled state are left to the caller. The
// phase is not reset, so the next spin goes on from where the last one stopped.
void FundingSubmitButton::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    spin_->start();
  } else {
    spin_->stop();
  }
  update();
}

void FundingSubmitButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = kFundingAccent;
  if (!isEnabled()) fill.setAlphaF(0.7);
  if (isEnabled() && (isDown() || underMouse())) fill = isDown() ? fill.darker(112) : fill.lighter(108);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), 6, 6);

  const QFont font = AppFonts::inter(Qt::white, 700, 14, 0.4).font();
  const QFontMetricsF metrics(font);
  const qreal textWidth = metrics.horizontalAdvance(text());
  const qreal icon = 16;
  // Centres icon, gap and text as one group: at width 300 with a text of 94 px, left is (300 - 94
  // - 16 - 10) / 2 = 90 and the text starts at 116.
  const qreal left = (width() - textWidth - icon - 10) / 2;
  const QRectF mark(left, (height() - icon) / 2, icon, icon);
  if (busy_) {
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts angles in sixteenths of a degree, anticlockwise, so the minus turns the arc
    // clockwise, 10 degrees a phase: phase 9 starts at -90. The span of 270 degrees leaves the gap
    // that makes the turning visible.
    p.drawArc(mark.adjusted(1, 1, -1, -1), -phase_ * 10 * 16, 270 * 16);
  } else {
    QvIcons::paint(p, mark, icon_, Qt::white);
  }
  p.setFont(font);
  p.setPen(Qt::white);
  // The 2 spare px keep the last letter from being cut when the measured width is slightly short.
  p.drawText(QRectF(mark.right() + 10, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void FundingBackground::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

// The line goes over the base's fill, so the base paints first. Its painter is a temporary and has
// ended before the next one opens; a widget can have only one active painter.
void FundingBottomBar::paintEvent(QPaintEvent* event) {
  FundingBackground::paintEvent(event);
  QPainter(this).fillRect(QRect(0, 0, width(), 1), GlobalThemeExtensions(this).dividerColor());
}

HairlineLook fundingDividerLook() {
  return {.indent = 16};
}

// The holder gives the row its side margins and belongs to the page's layout. rows_ only points to
// the rows, so it must not be read after the page is deleted.
Mt5DottedSummaryRow* FundingSummaryRows::add(QVBoxLayout* into, const QString& label) {
  auto* row = new Mt5DottedSummaryRow(label, {});
  rows_.append(row);
  auto* holder = new QWidget;
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(16, 3, 16, 3);
  line->addWidget(row);
  into->addWidget(holder);
  return row;
}

// The first row with the label wins if two share it; an unknown label gives an empty text.
QString FundingSummaryRows::valueOf(const QString& label) const {
  for (const Mt5DottedSummaryRow* row : rows_) {
    if (row->label() == label) return row->value();
  }
  return {};
}

// The content follows the viewport's width, so only vertical scrolling is needed. Its layout is in
// place before setWidget, as QScrollArea requires. The stretch of 1 lets the area take the spare
// height, which keeps a bar added after it at the bottom of the page.
QVBoxLayout* addFundingScrollBody(QVBoxLayout* page, int maxWidth) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new FundingBackground;
  auto* column = new QWidget;
  auto* body = new QVBoxLayout(column);
  body->setContentsMargins(0, 12, 0, 24);
  body->setSpacing(0);
  auto* contentRow = new QVBoxLayout(content);
  contentRow->setContentsMargins(0, 0, 0, 0);
  contentRow->addWidget(centredContentColumn(column, maxWidth));
  scroll->setWidget(content);
  page->addWidget(scroll, 1);
  return body;
}

// Call it after addFundingScrollBody, since widgets stand in the order they are added. The same
// maxWidth in both lines the button up with the column above.
FundingSubmitButton* addFundingSubmitBar(QVBoxLayout* page, const QString& icon, int maxWidth) {
  auto* bottom = new FundingBottomBar;
  auto* bottomRow = new QVBoxLayout(bottom);
  bottomRow->setContentsMargins(16, 10, 16, 12);
  auto* submit = new FundingSubmitButton(icon);
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(submit);
  bottomRow->addWidget(centredContentColumn(holder, maxWidth));
  page->addWidget(bottom);
  return submit;
}

QLineEdit* addFundingAmountRow(QVBoxLayout* into, const QString& placeholder, const QString& accessibleName,
                               QWidget* trailing) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(new ThemedLabel(
      QStringLiteral("$"), [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 700, 28); }));
  auto* field = new QLineEdit;
  field->setPlaceholderText(placeholder);
  // Keeps out everything but digits, dots and commas, also when pasted. An empty text or "1.2,3"
  // still passes, so whoever reads the field has to parse and check the amount.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setAccessibleName(accessibleName);
  field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 22px; font-weight: 700; }"));
  row->addWidget(field, 1);
  // A null trailing widget is allowed and leaves the field the whole rest of the row.
  if (trailing) row->addWidget(trailing);
  into->addLayout(row);
  return field;
}

// A notice that settles the one on screen takes its place through replace; others go through show.
// Only a failure sets a background, and the rest keep the spec's default.
void showFundingNotice(QWidget* from, const FundingNotice& notice) {
  SnackBarSpec spec{.message = notice.message};
  if (notice.failure) spec.background = kFundingRed;
  if (notice.settlesShown) {
    SnackBarHost::of(from)->replace(spec);
  } else {
    SnackBarHost::of(from)->show(spec);
  }
}

}  // namespace qv
