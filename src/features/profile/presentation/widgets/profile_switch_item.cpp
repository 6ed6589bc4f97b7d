/*
 * Paints and runs a row made of an icon, two texts and a switch, and stacks such rows under a
 * heading. The row's spec_ holds the value and the busy flag, and refresh() pushes them into the
 * switch. A tap changes neither: it hands the wished value to spec_.onChanged, and the row shows a
 * new value once update() is called. Theme changes go through the same refresh().
 */
#include "features/profile/presentation/widgets/profile_switch_item.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme_host.h"
#include "core/widgets/themed_label.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"

namespace qv {

ProfileSwitch::ProfileSwitch(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
}

void ProfileSwitch::setChecked(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

// Asks for the opposite value and leaves on_ alone; setChecked() does the flip. A release outside
// the switch cancels the tap. Accepting the event keeps it from travelling up to the row, whose
// handler would call onChanged a second time.
void ProfileSwitch::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (rect().contains(event->position().toPoint())) emit toggled(!on_);
}

void ProfileSwitch::paintEvent(QPaintEvent*) {
  GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // At 40 by 24 the track is 38 by 20 with corner radius 10, so its ends are half circles. The
  // thumb is 20 wide and starts at x = 2 when off, at 40 - 20 - 2 = 18 when on.
  const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
  // A disabled switch (its row is saving) keeps its place and value, greyed.
  const bool enabled = isEnabled();
  QColor trackColor = !enabled ? t.textTertiary() : on_ ? t.colors().primary : t.borderColor();
  if (on_ || !enabled) trackColor.setAlphaF(0.3f);
  p.setPen(Qt::NoPen);
  p.setBrush(trackColor);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const qreal d = height() - 4;
  const QRectF thumb(on_ ? width() - d - 2 : 2, 2, d, d);
  p.setBrush(!enabled ? t.textTertiary() : on_ ? t.colors().primary : t.textSecondary());
  p.drawEllipse(thumb);
}

ProfileSwitchItem::ProfileSwitchItem(Spec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(14);
  // spec was moved from in the initializer list, so spec_ is the one to read here.
  row->addWidget(icon_ = new IconDisc(spec_.icon, 40, [this](const GlobalThemeExtensions&) { return iconColor(); }));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(title_ = new ThemedLabel(spec_.title, [this](const GlobalThemeExtensions& t) {
                        return t.labelL().withColor(titleColor());
                      }));
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  auto* subtitle = new ThemedLabel(spec_.subtitle, &GlobalThemeExtensions::bodyS);
  subtitle->setWordWrap(true);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  row->addWidget(switch_ = new ProfileSwitch);
  connect(switch_, &ProfileSwitch::toggled, this, [this](bool on) {
    if (!spec_.busy && spec_.onChanged) spec_.onChanged(on);
  });
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &ProfileSwitchItem::refresh);
  // Must come after icon_, title_ and switch_ are set, since it calls into all three.
  refresh();
}

void ProfileSwitchItem::update(bool value, bool busy) {
  spec_.value = value;
  spec_.busy = busy;
  refresh();
}

QColor ProfileSwitchItem::iconColor() const {
  GlobalThemeExtensions t(this);
  if (spec_.busy) return t.textTertiary();
  return spec_.value ? t.colors().primary : t.colors().tertiary;
}

QColor ProfileSwitchItem::titleColor() const {
  GlobalThemeExtensions t(this);
  return spec_.busy ? t.textTertiary() : t.textPrimary();
}

void ProfileSwitchItem::refresh() {
  switch_->setChecked(spec_.value);
  switch_->setEnabled(!spec_.busy);
  // setChecked() returns early on an unchanged value, so a theme change needs this repaint.
  switch_->update();
  setCursor(spec_.busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
  title_->refreshStyle();
  icon_->update();
  // Qualified because update(bool, bool) hides the QWidget function of that name.
  QWidget::update();
}

void ProfileSwitchItem::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (spec_.busy || !rect().contains(event->position().toPoint())) return;
  if (spec_.onChanged) spec_.onChanged(!spec_.value);
}

void ProfileSwitchItem::paintEvent(QPaintEvent*) {
  GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half pixel inset keeps the 1 wide pen inside the widget: on a 300 wide row the path runs
  // from 0.5 to 299.5 and the stroke fills 0 to 300.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p.fillPath(path, t.cardBackground());
  p.setPen(QPen(t.borderColor(), 1));
  p.drawPath(path);
}

ProfileSwitchSection::ProfileSwitchSection(const QString& title, const QString& description,
                                           const QList<ProfileSwitchItem*>& rows, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ThemedLabel(title, &GlobalThemeExtensions::h6));
  column->addSpacing(4);
  auto* line = new ThemedLabel(description, &GlobalThemeExtensions::bodyM);
  line->setWordWrap(true);
  column->addWidget(line);
  column->addSpacing(16);
  // The layout makes this section the parent of the rows, so they are deleted with it.
  for (ProfileSwitchItem* row : rows) {
    column->addWidget(row);
    column->addSpacing(8);
  }
}

}  // namespace qv
