/*
 * Builds the sheet where chart studies are searched, filtered and switched on or off, and returns
 * the chosen ids through a coroutine. The sheet owns the model: buttons, search text and taps
 * change it, and render then pushes its state out to the widgets. The three hand-painted children
 * hold a reference to the sheet and report taps through toggle or tapCategory instead of changing
 * their own data. Each child derives its hit areas from the same geometry it paints, so the two
 * have to be changed together.
 */
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/theme/theme_follow.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"

namespace qv {

namespace {

// Multiplies the alpha already in the colour instead of replacing it, as faded does: 0.5 faded by
// 0.45 ends at 0.225.
QColor pickerColor(QRgb rgba, double opacity = 1) {
  QColor c = QColor::fromRgba(rgba);
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

QColor faded(QColor c, double opacity) {
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

// The black is dropped, since just the font is taken; painters set their own pen. Code that
// measures a label has to ask for the same weight and size as the code that draws it.
QFont pickerFont(int weight, double size) {
  return AppFonts::inter(Qt::black, weight, size).font();
}

constexpr double kChipHeight = 26;
constexpr double kChipGap = 6;
constexpr double kTabGap = 6;
constexpr double kTabHeight = 26;
constexpr double kSideInset = 12;

// Tab 0 is "Browse" and tab n is category n - 1. There is no range check here, so callers must
// stay within 0 and the number of categories.
QString labelOfTab(int tab) {
  if (tab == 0) return QStringLiteral("Browse");
  return chartIndicatorCategoryLabel(kChartIndicatorCategories[size_t(tab - 1)]);
}

}  // namespace

// The model is built before the body runs, so render can read it at the end. Widgets created here
// without a parent receive one when their layout is installed or they are added to it, and are
// then deleted with the sheet.
ChartIndicatorPickerSheet::ChartIndicatorPickerSheet(QStringList current, QWidget* parent)
    : QWidget(parent), model_(std::move(current)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setFixedHeight(48);
  // The header's style sheet selects by this name, which keeps its bottom border off the child
  // labels.
  header->setObjectName(QStringLiteral("pickerHeader"));
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(4, 0, 10, 0);
  bar->setSpacing(6);
  back_ = new QToolButton;
  back_->setAutoRaise(true);
  back_->setIconSize(QSize(22, 22));
  back_->setAccessibleName(QStringLiteral("Back"));
  bar->addWidget(back_, 0, Qt::AlignVCenter);
  auto* icon = new QLabel;
  // The accent is a constant, so this icon is drawn once and needs no part in the theme callback
  // below.
  icon->setPixmap(QvIcons::pixmap(QStringLiteral("functions"), QColor::fromRgba(kAccent), 20, devicePixelRatioF()));
  bar->addWidget(icon);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->setContentsMargins(0, 0, 0, 0);
  titles->addWidget(new ThemedLabel(QStringLiteral("Indicators"), [](const GlobalThemeExtensions& t) {
    return AppFonts::inter(t.textPrimary(), 800, 15);
  }));
  added_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 600, 11); });
  titles->addWidget(added_);
  bar->addLayout(titles);
  bar->addStretch(1);
  deleteAll_ = new QPushButton(QStringLiteral("Delete All"));
  deleteAll_->setFlat(true);
  deleteAll_->setCursor(Qt::PointingHandCursor);
  deleteAll_->setFixedHeight(30);
  deleteAll_->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: transparent; font-weight: 700; border: none;"
                     " padding: 0 8px; }")
          .arg(QColor::fromRgba(kDeleteColor).name()));
  bar->addWidget(deleteAll_, 0, Qt::AlignVCenter);
  done_ = new QPushButton(QStringLiteral("DONE"));
  done_->setCursor(Qt::PointingHandCursor);
  done_->setFixedHeight(30);
  done_->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 4px; font-weight: 800;"
                     " padding: 0 14px; }")
          .arg(QColor::fromRgba(kAccent).name()));
  bar->addWidget(done_, 0, Qt::AlignVCenter);
  column->addWidget(header);

  auto* searchRow = new QWidget;
  auto* searchLine = new QHBoxLayout(searchRow);
  searchLine->setContentsMargins(kSideInset, 8, kSideInset, 6);
  search_ = new QLineEdit;
  search_->setFixedHeight(36);
  search_->setPlaceholderText(QStringLiteral("Find indicator (EMA, Bollinger, RSI, MACD, VWAP, Ichimoku\u2026)"));
  // The icon starts empty and gets its themed picture in the followTheme callback.
  QAction* searchIcon = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
  // A child of the search field but in no layout, so render has to place it by hand. The field's
  // 30 px right padding keeps typed text from running under it.
  clear_ = new QToolButton(search_);
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::ArrowCursor);
  clear_->setAccessibleName(QStringLiteral("Clear search"));
  clear_->setFixedSize(26, 26);
  searchLine->addWidget(search_);
  column->addWidget(searchRow);

  chips_ = new PickerChipWrap(*this);
  column->addWidget(chips_);
  // Under the chips it names: which lower studies to remove for the one tapped.
  limitNotice_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.colors().error, 600, 12); });
  limitNotice_->setObjectName(QStringLiteral("subpaneLimitNotice"));
  // Plain text keeps Qt from reading characters in the notice as markup.
  limitNotice_->setTextFormat(Qt::PlainText);
  limitNotice_->setWordWrap(true);
  limitNotice_->setContentsMargins(int(kSideInset), 2, int(kSideInset), 4);
  limitNotice_->hide();
  column->addWidget(limitNotice_);
  tabs_ = new PickerCategoryTabs(*this);
  column->addWidget(tabs_);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new PickerIndicatorList(*this);
  scroll->setWidget(list_);
  // The stretch of 1 gives the list the height that the rows above leave over.
  column->addWidget(scroll, 1);

  connect(back_, &QToolButton::clicked, this, &ChartIndicatorPickerSheet::finish);
  connect(done_, &QPushButton::clicked, this, &ChartIndicatorPickerSheet::finish);
  connect(deleteAll_, &QPushButton::clicked, this, [this] {
    model_.deleteAll();
    render();
  });
  // Fires for each change of the text, so the sections are refreshed while the user types.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.setQuery(text);
    render();
  });
  // Clearing the field emits textChanged, so the model's query and the list follow through the
  // handler above.
  connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);
  // The header, the search field and the icons take the theme's colours, also after a switch.
  followTheme(this, [this, header, searchIcon] {
    // Reads the theme again on each call, so a switch picks up the new colours.
    const GlobalThemeExtensions t(this);
    back_->setIcon(QvIcons::icon(QStringLiteral("arrow_back"), t.textPrimary(), 22));
    header->setStyleSheet(QStringLiteral("#pickerHeader { border-bottom: 1px solid %1; }").arg(t.borderColor().name()));
    // A new style sheet polishes the header's labels again, which puts back the colours they had
    // when first polished: they read the theme once more.
    for (ThemedLabel* label : header->findChildren<ThemedLabel*>()) label->refreshStyle();
    searchIcon->setIcon(QvIcons::icon(QStringLiteral("search"), t.textSecondary(), 18));
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 0 30px 0 4px;"
                                          " background: %2; color: %3; }")
                               .arg(t.borderColor().name(), t.inputBackground().name(), t.textPrimary().name()));
    clear_->setIcon(QvIcons::icon(QStringLiteral("close"), t.textSecondary(), 16));
  });
  // Fills the chips, count and list from the starting selection; without it they would stay blank
  // until the first change.
  render();
}

// The result of the model's toggle is not looked at: render shows whatever the model now holds,
// including a limit notice if it has one.
void ChartIndicatorPickerSheet::toggle(const QString& id) {
  model_.toggle(id);
  render();
}

void ChartIndicatorPickerSheet::tapCategory(std::optional<ChartIndicatorCategory> category) {
  model_.tapCategory(category);
  render();
}

// Back and DONE both end here, so both hand over the current selection and neither discards it.
// Outside a BottomSheet the call does nothing.
void ChartIndicatorPickerSheet::finish() {
  if (BottomSheet* sheet = BottomSheet::containing(this)) sheet->complete(model_.selected());
}

// Brings the widgets in line with the model, and has to run after each change to it. It replaces
// the lists held by the chip wrap and the indicator list, so a child that called in must not go on
// walking its old list.
void ChartIndicatorPickerSheet::render() {
  added_->setText(model_.addedText());
  deleteAll_->setVisible(!model_.selected().isEmpty());
  clear_->setVisible(!model_.query().isEmpty());
  // Centres the button in height, 6 px from the right edge: in a field of 300 by 36 the 26 px
  // button goes to x = 300 - 26 - 6 = 268 and y = 5.
  clear_->move(search_->width() - clear_->width() - 6, (search_->height() - clear_->height()) / 2);
  chips_->setSpecs(model_.selectedSpecs());
  // A hidden widget takes no room in the column, so the tabs move up when nothing is selected.
  chips_->setVisible(!model_.selected().isEmpty());
  limitNotice_->setText(model_.limitNotice().value_or(QString()));
  limitNotice_->setVisible(model_.limitNotice().has_value());
  // The tabs read the filter from the model while painting, so a repaint is enough; the list below
  // keeps its own sections and must be given new ones.
  tabs_->update();
  list_->setSections(model_.sections());
}

PickerChipWrap::PickerChipWrap(ChartIndicatorPickerSheet& sheet) : sheet_(sheet) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets the layout ask heightForWidth, since the number of chip lines depends on the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void PickerChipWrap::setSpecs(QList<const ChartIndicatorSpec*> specs) {
  specs_ = std::move(specs);
  // Tells the layout to ask for the height again, because the new chips may need more or fewer
  // lines.
  updateGeometry();
  update();
}

// Flows the chips from left to right and starts a new line when one would pass the right inset.
// Nothing is cached: the height, painting and hit test each call it with a width, so they agree
// for the same width.
QList<QRectF> PickerChipWrap::chipRects(double width) const {
  const QFontMetricsF metrics(pickerFont(700, 11.5));
  QList<QRectF> rects;
  double x = kSideInset;
  double y = 2;
  for (const ChartIndicatorSpec* spec : specs_) {
    // 10 px of left padding, the label, a 6 px gap, the 14 px mark and 8 px of right padding: a 40
    // px label makes a 78 px chip.
    const double w = 10 + metrics.horizontalAdvance(spec->shortLabel) + 6 + 14 + 8;
    // The first test keeps a chip wider than the whole row on its line instead of leaving an empty
    // line above it. At width 320 the limit is 308: chips of 100 px end at 112 and 218, and the
    // third would end at 324, so it wraps to y = 34.
    if (x > kSideInset && x + w > width - kSideInset) {
      x = kSideInset;
      y += kChipHeight + kChipGap;
    }
    rects.append(QRectF(x, y, w, kChipHeight));
    x += w + kChipGap;
  }
  return rects;
}

int PickerChipWrap::heightForWidth(int width) const {
  const QList<QRectF> rects = chipRects(width);
  // One line ends at 2 + 26 = 28 and needs 34 px with the bottom margin, two lines need 66. With
  // no chips the height is 0.
  return rects.isEmpty() ? 0 : int(std::ceil(rects.last().bottom())) + 6;
}

QSize PickerChipWrap::sizeHint() const {
  return {320, heightForWidth(width() > 0 ? width() : 320)};
}

void PickerChipWrap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(pickerFont(700, 11.5));
  const QColor accent = QColor::fromRgba(ChartIndicatorPickerSheet::kAccent);
  const QList<QRectF> rects = chipRects(width());
  for (int i = 0; i < rects.size(); ++i) {
    const QRectF r = rects[i];
    painter.setPen(QPen(faded(accent, 0.45), 1));
    painter.setBrush(faded(accent, 0.12));
    // Insetting by half the pen width keeps the 1 px outline inside the chip's rectangle.
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    painter.setPen(accent);
    painter.drawText(r.adjusted(10, 0, 0, 0), Qt::AlignVCenter, specs_[i]->shortLabel);
    QvIcons::paint(painter, QRectF(r.right() - 8 - 14, r.center().y() - 7, 14, 14), QStringLiteral("cancel"), accent);
  }
}

// Presses inside the sheet are its own: none may reach the overlay and dismiss it.
void PickerChipWrap::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void PickerChipWrap::mouseReleaseEvent(QMouseEvent* event) {
  const QList<QRectF> rects = chipRects(width());
  for (int i = 0; i < rects.size(); ++i) {
    // The delete mark at the chip's end toggles the study off.
    const QRectF mark(rects[i].right() - 28, rects[i].top(), 28, rects[i].height());
    // The 28 px zone is the 14 px mark with the 6 px gap before it and the 8 px padding after it,
    // over the full chip height. A tap on the label itself does nothing.
    if (mark.contains(event->position())) {
      sheet_.toggle(specs_[i]->id);
      // Leave at once: toggle has run render, which replaced specs_, so the rectangles no longer
      // match it.
      return;
    }
  }
}

PickerCategoryTabs::PickerCategoryTabs(ChartIndicatorPickerSheet& sheet) : sheet_(sheet) {
  // 26 px of tab with 6 px above and below, matching the y of 6 in tabRects.
  setFixedHeight(int(kTabHeight) + 12);
}

// Returns nothing for "Browse" and for a tab out of range, the same value the model's filter has
// when no category is chosen.
std::optional<ChartIndicatorCategory> PickerCategoryTabs::categoryOf(int tab) {
  if (tab <= 0 || tab > int(kChartIndicatorCategories.size())) return std::nullopt;
  return kChartIndicatorCategories[size_t(tab - 1)];
}

// The rectangles are in widget coordinates with the scroll already taken off, so painting and hit
// testing use them directly and must not subtract it again.
QList<QRectF> PickerCategoryTabs::tabRects() const {
  const QFontMetricsF metrics(pickerFont(800, 12));
  QList<QRectF> rects;
  double x = kSideInset - scroll_;
  for (int tab = 0; tab <= int(kChartIndicatorCategories.size()); ++tab) {
    const double w = metrics.horizontalAdvance(labelOfTab(tab)) + 24;
    rects.append(QRectF(x, 6, w, kTabHeight));
    x += w + kTabGap;
  }
  return rects;
}

QSize PickerCategoryTabs::sizeHint() const {
  return {320, int(kTabHeight) + 12};
}

void PickerCategoryTabs::paintEvent(QPaintEvent*) {
  GlobalThemeExtensions t(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = QColor::fromRgba(ChartIndicatorPickerSheet::kAccent);
  const QList<QRectF> rects = tabRects();
  const auto& filter = sheet_.model().categoryFilter();
  for (int tab = 0; tab < rects.size(); ++tab) {
    // Two empty optionals compare equal, so "Browse" is highlighted when no filter is set.
    const bool selected = categoryOf(tab) == filter;
    const QRectF r = rects[tab];
    if (selected) {
      painter.setPen(QPen(accent, 1));
      painter.setBrush(faded(accent, 0.16));
    } else {
      painter.setPen(QPen(faded(t.borderColor(), 0.5), 0.6));
      painter.setBrush(t.design().background);
    }
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    painter.setFont(pickerFont(selected ? 800 : 600, 12));
    painter.setPen(selected ? accent : t.textSecondary());
    painter.drawText(r, Qt::AlignCenter, labelOfTab(tab));
  }
}

void PickerCategoryTabs::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void PickerCategoryTabs::mouseReleaseEvent(QMouseEvent* event) {
  const QList<QRectF> rects = tabRects();
  for (int tab = 0; tab < rects.size(); ++tab) {
    if (!rects[tab].contains(event->position())) continue;
    // "Browse" always clears the filter; a category tab toggles it.
    const auto category = categoryOf(tab);
    if (!category) {
      // Clearing works by tapping the active category once more, which toggles it off. With no
      // filter there is nothing to undo.
      if (sheet_.model().categoryFilter()) sheet_.tapCategory(sheet_.model().categoryFilter());
    } else {
      sheet_.tapCategory(category);
    }
    return;
  }
}

void PickerCategoryTabs::wheelEvent(QWheelEvent* event) {
  const QList<QRectF> rects = tabRects();
  // Adding scroll_ back undoes the shift in tabRects, so the content width is the same at any
  // offset. last() is valid because the "Browse" tab is there even without categories.
  const double content = rects.last().right() + scroll_ + kSideInset;
  const QPoint delta = event->angleDelta();
  // A notch of 120 units moves 40 px. With 700 px of content in a 400 px view the offset stays
  // within 0 and 300; when all tabs fit, the max makes the upper bound 0.
  scroll_ = std::clamp(scroll_ - (delta.x() != 0 ? delta.x() : delta.y()) / 120.0 * 40, 0.0,
                       std::max(content - width(), 0.0));
  update();
}

PickerIndicatorList::PickerIndicatorList(ChartIndicatorPickerSheet& sheet) : sheet_(sheet) {}

void PickerIndicatorList::setSections(QList<ChartIndicatorPickerModel::Section> sections) {
  sections_ = std::move(sections);
  updateGeometry();
  update();
}

QSize PickerIndicatorList::sizeHint() const {
  // 120 px is the height of the box in which paintEvent centres the no-match text.
  if (sections_.isEmpty()) return {320, 120};
  double h = 0;
  // Each section adds its title band and one fixed-height row per entry, the same steps the
  // painting and hit test walk.
  for (const auto& s : sections_) h += kSectionHeight + kRowHeight * double(s.entries.size());
  return {320, int(std::ceil(h))};
}

// Walks the sections with the same running y as paintEvent and mouseReleaseEvent; a change to the
// row layout has to be made in all three. It returns nothing when a filter or search has left the
// id out, and the first match if an id is listed twice.
std::optional<QRectF> PickerIndicatorList::rowRect(const QString& id) const {
  double y = 0;
  for (const auto& s : sections_) {
    y += kSectionHeight;
    for (const ChartIndicatorSpec* spec : s.entries) {
      if (spec->id == id) return QRectF(0, y, width(), kRowHeight);
      y += kRowHeight;
    }
  }
  return std::nullopt;
}

void PickerIndicatorList::paintEvent(QPaintEvent* event) {
  GlobalThemeExtensions t(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = width();
  if (sections_.isEmpty()) {
    painter.setFont(AppFonts::bodySmall(t.textSecondary()).font());
    painter.setPen(t.textSecondary());
    painter.drawText(QRectF(16, 0, w - 32, 120), Qt::AlignCenter | Qt::TextWordWrap, sheet_.model().noMatchText());
    return;
  }
  const QColor accent = QColor::fromRgba(ChartIndicatorPickerSheet::kAccent);
  // Just the bands and rows that touch the exposed area are drawn, which keeps scrolling a long
  // list cheap.
  const QRectF dirty = event->rect();
  double y = 0;
  for (const auto& s : sections_) {
    const QRectF band(0, y, w, kSectionHeight);
    if (band.intersects(dirty)) {
      painter.fillRect(band, t.design().background);
      painter.setPen(QPen(faded(t.borderColor(), 0.5), 0.6));
      // An offset of half the 0.6 px pen keeps the line inside the band.
      painter.drawLine(QLineF(0, band.top() + 0.3, w, band.top() + 0.3));
      painter.drawLine(QLineF(0, band.bottom() - 0.3, w, band.bottom() - 0.3));
      painter.setPen(t.textSecondary());
      painter.setFont(pickerFont(800, 11));
      painter.drawText(band.adjusted(kSideInset, 0, 0, 0), Qt::AlignVCenter, s.title);
      const TabularFigures figures(pickerFont(700, 10.5));
      const QString count = QString::number(s.entries.size());
      painter.setFont(figures.font());
      // Text is drawn from its baseline, so the centre is shifted by half of ascent minus descent.
      // With the centre at 15, ascent 10 and descent 3 the baseline is 18.5, and the glyph box
      // runs from 8.5 to 21.5 around 15.
      const double baseline = band.center().y() + (figures.metrics().ascent() - figures.metrics().descent()) / 2;
      figures.draw(painter, QPointF(w - kSideInset - figures.width(count), baseline), count);
    }
    // Stands outside the test above, because a band that was not drawn still takes up its height.
    y += kSectionHeight;
    for (const ChartIndicatorSpec* spec : s.entries) {
      const QRectF row(0, y, w, kRowHeight);
      // Advanced before the skip below; otherwise the rows after a skipped one would be drawn too
      // high.
      y += kRowHeight;
      if (!row.intersects(dirty)) continue;
      const bool active = sheet_.model().isActive(spec->id);
      // The stripe and dot tell where a study is drawn: accent for overlays on the chart, the
      // other colour for any other pane.
      const QColor pane =
          pickerColor(spec->pane == ChartIndicatorPane::overlay ? ChartIndicatorPickerSheet::kAccent
                                                                : ChartIndicatorPickerSheet::kSubpaneColor);
      if (active) painter.fillRect(QRectF(0, row.top(), 3.5, row.height()), pane);
      painter.setPen(Qt::NoPen);
      painter.setBrush(active ? pane : faded(pane, 0.45));
      painter.drawEllipse(QPointF(kSideInset + 8, row.center().y()), 4, 4);
      const double textLeft = kSideInset + 22;
      const double pillWidth = 58;
      // Leaves room for the pill and an inset on both sides of it: a 400 px list gives 400 - 34 -
      // 58 - 24 = 284. The floor of 10 keeps the width positive in a very narrow list.
      const double textWidth = std::max(w - textLeft - pillWidth - 2 * kSideInset, 10.0);
      painter.setFont(pickerFont(active ? 800 : 600, 13.5));
      painter.setPen(active ? accent : t.textPrimary());
      const QFontMetricsF titleMetrics(painter.font());
      painter.drawText(QRectF(textLeft, row.top() + 8, textWidth, 18), Qt::AlignVCenter,
                       titleMetrics.elidedText(spec->title, Qt::ElideRight, textWidth));
      painter.setFont(pickerFont(500, 11));
      painter.setPen(t.textSecondary());
      const QString detail =
          spec->shortLabel + QStringLiteral("  \u00B7  ") + chartIndicatorCategoryLabel(spec->category);
      painter.drawText(QRectF(textLeft, row.top() + 27, textWidth, 15), Qt::AlignVCenter,
                       QFontMetricsF(painter.font()).elidedText(detail, Qt::ElideRight, textWidth));
      // At 400 px the pill covers 330 to 388, and the text ends at 318, one inset before it.
      const QRectF pill(w - kSideInset - pillWidth, row.center().y() - 11, pillWidth, 22);
      const QColor ink = active ? accent : t.textSecondary();
      painter.setPen(QPen(active ? accent : faded(t.borderColor(), 0.65), 0.8));
      painter.setBrush(active ? faded(accent, 0.14) : QColor(Qt::transparent));
      painter.drawRoundedRect(pill, 3, 3);
      QvIcons::paint(painter, QRectF(pill.left() + 7, pill.center().y() - 6.5, 13, 13),
                     active ? QStringLiteral("check") : QStringLiteral("add"), ink);
      painter.setPen(ink);
      painter.setFont(pickerFont(800, 10.5));
      // The icon ends 20 px into the pill (7 + 13), so the word starts 2 px after it.
      painter.drawText(pill.adjusted(22, 0, -4, 0), Qt::AlignVCenter,
                       active ? QStringLiteral("ON") : QStringLiteral("ADD"));
      painter.setPen(QPen(faded(t.design().border, 0.45), 0.6));
      painter.drawLine(QLineF(kSideInset, row.bottom() - 0.3, w, row.bottom() - 0.3));
    }
  }
}

void PickerIndicatorList::showRow(const QString& id) {
  const auto row = rowRect(id);
  // A QScrollArea puts its widget inside a viewport, so the area is the grandparent. The cast
  // gives null when the list sits elsewhere, and the call then does nothing.
  auto* scroll = parentWidget() ? qobject_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr;
  // Aims at the row's centre with a margin of one row height, so the whole row comes into view
  // with part of its neighbours.
  if (row && scroll) scroll->ensureVisible(int(row->center().x()), int(row->center().y()), 0, int(kRowHeight));
}

void PickerIndicatorList::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

// The whole row is the target, not just its pill; a release on a section title matches no row.
void PickerIndicatorList::mouseReleaseEvent(QMouseEvent* event) {
  double y = 0;
  for (const auto& s : sections_) {
    y += kSectionHeight;
    for (const ChartIndicatorSpec* spec : s.entries) {
      // The lower edge is left out, so a point on the border of two rows belongs to the lower one
      // and toggles a single study.
      if (event->position().y() >= y && event->position().y() < y + kRowHeight) {
        sheet_.toggle(spec->id);
        // Has to return here: toggle has replaced sections_ through render, and the loop's
        // references into the old list are no longer valid.
        return;
      }
      y += kRowHeight;
    }
  }
}

// Takes the list by value, so the coroutine does not depend on the caller's copy while it is
// suspended.
QCoro::Task<std::optional<QStringList>> showChartIndicatorPickerSheet(QWidget* parent, QStringList current) {
  auto* sheet = BottomSheet::open(parent, new ChartIndicatorPickerSheet(std::move(current)));
  sheet->setHeightShare(ChartIndicatorPickerSheet::kHeightShare);
  sheet->setTopCornerRadius(ChartIndicatorPickerSheet::kCornerRadius);
  // Waits here for the sheet's result, which is the list that finish passes to complete. The
  // height and corner radius are set first because nothing after this point runs while the sheet
  // is open.
  co_return co_await sheet->result<QStringList>();
}

}  // namespace qv
