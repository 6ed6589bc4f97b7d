/*
 * Supplies the shared pieces of the account pages: functions that assemble a top bar, header card
 * or scroll area, and small widgets that paint icons or swap a label for a spinner. The painted
 * widgets read theme colours on each paint. BusyButton's spinner and buttons coloured through a
 * style sheet hold fixed colours instead, which have to be set again after a theme change.
 */
#include "features/profile/presentation/widgets/profile_page_parts.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/theme_follow.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/content_column.h"
#include "core/widgets/qv_card.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"

namespace qv {

BackAppBar* profilePageAppBar(const QString& title, QWidget* trailing) {
  auto* bar = new BackAppBar(
      title,
      {.margins = QMargins(4, 0, 8, 0), .spacing = 4, .buttonSize = 44, .titleStyle = &GlobalThemeExtensions::h6});
  if (trailing) bar->addTrailing(trailing);
  return bar;
}

QString buttonLabelText(const QString& label) {
  // Qt takes a single ampersand in a button's text as a shortcut mark and shows a doubled one as
  // itself, so "A & B" becomes "A && B".
  return QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

BusyButton::BusyButton(const QString& label, QWidget* parent)
    : QPushButton(buttonLabelText(label), parent), label_(label) {
  spinner_ = new CircularProgressIndicator(18, 2, this);
  spinner_->hide();
  followTheme(this, [this] { restyleSpinner(); });
}

void BusyButton::restyleSpinner() {
  // On a filled button the spinner takes the label's colour; a text button's is the primary one.
  const GlobalThemeExtensions t(this);
  spinner_->setColor(property("variant") == QStringLiteral("text") ? t.colors().primary : t.colors().onPrimary);
}

void BusyButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  // The visible text is emptied while busy; label_ keeps the original to restore and to answer
  // label().
  setText(busy ? QString() : buttonLabelText(label_));
  spinner_->setVisible(busy);
  // The variant property may have been set since construction, so the spinner's colour is chosen
  // again.
  restyleSpinner();
  // Null means that the size has not changed and only the spinner needs placing; the handler then
  // skips the base class.
  resizeEvent(nullptr);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
  if (event) QPushButton::resizeEvent(event);
  const QSize s = spinner_->sizeHint();
  spinner_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

GradientIconBadge::GradientIconBadge(const QString& icon, int size, QWidget* parent) : QWidget(parent), icon_(icon) {
  setFixedSize(size, size);
}

void GradientIconBadge::paintEvent(QPaintEvent*) {
  GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(rect().topLeft(), rect().bottomRight());
  fill.setColorAt(0, t.colors().primary);
  fill.setColorAt(1, t.colors().tertiary);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(rect());
  // Leaves 26% free on each side: a badge of 64 gets an inset of 16.64 and an icon 30.72 wide.
  const qreal inset = width() * 0.26;
  QvIcons::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), icon_, Qt::white);
}

IconDisc::IconDisc(const QString& icon, int size, ColorFn color, qreal fillAlpha, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)), fillAlpha_(fillAlpha) {
  setFixedSize(size, size);
}

void IconDisc::setIcon(const QString& icon) {
  icon_ = icon;
  update();
}

void IconDisc::setColor(ColorFn color) {
  color_ = std::move(color);
  update();
}

void IconDisc::setFillAlpha(qreal alpha) {
  fillAlpha_ = alpha;
  update();
}

QColor IconDisc::color() const {
  // Calling an empty std::function throws, so the constructor and setColor need a real colour
  // function.
  return color_(GlobalThemeExtensions(this));
}

void IconDisc::paintEvent(QPaintEvent*) {
  const QColor c = color();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = c;
  fill.setAlphaF(float(fillAlpha_));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(rect());
  const qreal inset = width() * 0.25;
  // On a solid disc an icon in the same colour would vanish, so it turns white once the fill alpha
  // reaches 1.
  QvIcons::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), icon_, fillAlpha_ >= 1 ? Qt::white : c);
}

QWidget* profileHeaderCard(const QString& icon, const QString& title, const QString& line) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(10);
  column->addWidget(new GradientIconBadge(icon, 64), 0, Qt::AlignHCenter);
  auto* heading = new ThemedLabel(title, &GlobalThemeExtensions::h5);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* text = new ThemedLabel(line);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  return new QvCard(content);
}

QWidget* profileScrollArea(QWidget* body) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QWidget* centred = centredContentColumn(body);
  scroll->setWidget(centred);
  // Has to follow setWidget, because QScrollArea switches the widget's background filling on
  // there; filled, it would cover the page's own background.
  centred->setAutoFillBackground(false);
  body->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

// Alpha is written as a fraction from 0 to 1: opaque red gives "rgba(255, 0, 0, 1)".
QString profileCssColor(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alphaF());
}

// Replaces any style sheet the button already has. While disabled, the button shows the same
// colour made 30% brighter.
void paintButtonColor(QPushButton* button, const QColor& color) {
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; } QPushButton:disabled { "
                                       "background: %2; }")
                            .arg(profileCssColor(color), profileCssColor(color.lighter(130))));
}

}  // namespace qv
