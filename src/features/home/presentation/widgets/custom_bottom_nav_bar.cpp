/*
 * Lays out one equally wide button per tab and keeps the trade button's amount current. The
 * tracker's rebuilt signal, a theme change, a new index and a new parent all lead to render(),
 * which pushes selection, amount and colours into the buttons; they paint what they were last
 * given. A click goes out through the callback and does not move the mark itself, which waits for
 * setCurrentIndex().
 */
#include "features/home/presentation/widgets/custom_bottom_nav_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/mt5_nav_icon_painter.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/home/presentation/models/trade_pill_tracker.h"

namespace qv {

namespace {

constexpr int kBarIconSize = 22;
constexpr double kLabelSize = 11.5;
constexpr double kPillTextSize = 11;
constexpr int kPillMinWidth = 48;
constexpr int kPillHeight = 18;
const QString kTradeId = QStringLiteral("trade");

// One item: icon, and under it the label or the pill; painted in one go.
class BottomNavItem : public QAbstractButton {
 public:
  BottomNavItem(HomeTab tab, QWidget* parent) : QAbstractButton(parent), tab_(std::move(tab)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  // Receives the whole display state in one call from render(). Text, tooltip and accessible name
  // follow what is painted, so on the trade item they change with the amount. The closing update()
  // is needed because new colours or brightness alone would not schedule a repaint.
  void setState(bool selected, std::optional<double> pill, const BottomNavPalette& colors, bool dark) {
    setChecked(selected);
    pill_ = pill;
    colors_ = colors;
    dark_ = dark;
    const QString shown = shownText();
    setText(shown);
    setToolTip(shown);
    setAccessibleName(shown + QStringLiteral(" tab"));
    update();
  }

  // The label, or on the trade item the pill's amount when there is one.
  QString shownText() const { return pill_ ? formatMt5Money(*pill_) : bottomBarLabel(tab_.label); }
  const std::optional<double>& pill() const { return pill_; }
  bool dark() const { return dark_; }

 protected:
  // The item in front is chosen by the shell, not by toggling.
  void nextCheckState() override {}

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor color = selected ? colors_.selected : colors_.unselected;
    if (isDown()) {
      QColor splash = colors_.selected;
      splash.setAlphaF(0.08f);
      p.fillRect(rect(), splash);
    }
    // The content is 22 + 4 + 18 = 44 px high; in an item 59 px high the integer division puts its
    // top at 7.
    const int contentHeight = kBarIconSize + 4 + kPillHeight;
    const int top = (height() - contentHeight) / 2;
    // The icon is painted from its own origin, so the shift must be undone before the line below
    // it, which is measured in item coordinates.
    p.save();
    p.translate((width() - kBarIconSize) / 2.0, top);
    Mt5NavIconPainter(tab_.id, color, selected).paint(p, QSizeF(kBarIconSize, kBarIconSize));
    p.restore();
    const QRectF line(2, top + kBarIconSize + 4, width() - 4, kPillHeight);
    if (pill_) {
      paintPill(p, line);
      return;
    }
    const QFont font = AppFonts::inter(color, selected ? 700 : 500, kLabelSize).font();
    p.setFont(font);
    p.setPen(color);
    const QString label = bottomBarLabel(tab_.label);
    p.drawText(line, Qt::AlignCenter, QFontMetrics(font).elidedText(label, Qt::ElideRight, int(line.width())));
  }

 private:
  void paintPill(QPainter& p, const QRectF& line) {
    const PnlPillColors c = pnlPillColors(*pill_, dark_);
    const QFont font = AppFonts::inter(c.text, 700, kPillTextSize).font();
    const QString text = formatMt5Money(*pill_);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    // Text plus 14 px of padding, at least 48 px and at most the line: text of 20 px gives 48,
    // text of 60 px gives 74. The line's width is applied last, so a very narrow item wins over
    // the minimum.
    const double w = std::min(line.width(), std::max<double>(kPillMinWidth, textWidth + 14));
    const QRectF box(line.center().x() - w / 2, line.top(), w, line.height());
    QPainterPath shape;
    // A corner radius of half the height, 9 px here, makes the ends full half circles.
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(shape, c.fill);
    p.setFont(font);
    p.setPen(c.text);
    // Keeps 3 px free at each end, so a long amount is cut with an ellipsis before it reaches the
    // round ends.
    p.drawText(box, Qt::AlignCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, int(box.width()) - 6));
  }

  HomeTab tab_;
  std::optional<double> pill_;
  BottomNavPalette colors_;
  bool dark_ = false;
};

// The unchecked cast holds because items_ is filled in the constructor alone, with BottomNavItem
// objects. The header cannot name that type, as it is local to this file, and stores the base
// class instead.
BottomNavItem* asItem(QAbstractButton* b) {
  return static_cast<BottomNavItem*>(b);
}

}  // namespace

CustomBottomNavBar::CustomBottomNavBar(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect,
                                       std::shared_ptr<ForexSession> session,
                                       std::shared_ptr<ForexWebSocketService> socket, Clock& clock, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), current_(currentIndex), onSelect_(std::move(onSelect)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 1, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < tabs_.size(); ++i) {
    auto* item = new BottomNavItem(tabs_[i], this);
    // The index is captured by value, while current_ is read through the widget at click time, so
    // the test follows later tab changes.
    connect(item, &QAbstractButton::clicked, this, [this, i] {
      // The item in front ignores clicks.
      if (i != current_ && onSelect_) onSelect_(i);
    });
    row->addWidget(item, 1);
    items_.append(item);
  }
  // Created after the buttons, and connected before its first rebuild, because render() reads both
  // items_ and tracker_. The callback lets the tracker ask whether the bar is on screen.
  tracker_ = new TradePillTracker(
      std::move(session), std::move(socket), clock, [this] { return isVisible(); }, this);
  connect(tracker_, &TradePillTracker::rebuilt, this, &CustomBottomNavBar::render);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &CustomBottomNavBar::render);
  tracker_->rebuildNow();
}

CustomBottomNavBar::~CustomBottomNavBar() = default;

void CustomBottomNavBar::setCurrentIndex(int index) {
  // There is no range check: an index outside the tabs is stored and leaves no item marked.
  if (current_ == index) return;
  current_ = index;
  render();
}

QString CustomBottomNavBar::shownText(int index) const {
  return index >= 0 && index < items_.size() ? asItem(items_[index])->shownText() : QString();
}

std::optional<QString> CustomBottomNavBar::pillText() const {
  const int trade = homeTabIndexOf(tabs_, kTradeId);
  // The trade tab may be absent from the list, in which case the index is negative and must not
  // reach items_.
  if (trade < 0 || !asItem(items_[trade])->pill()) return std::nullopt;
  return shownText(trade);
}

std::optional<PnlPillColors> CustomBottomNavBar::pillColors() const {
  const int trade = homeTabIndexOf(tabs_, kTradeId);
  if (trade < 0) return std::nullopt;
  const auto& pill = asItem(items_[trade])->pill();
  if (!pill) return std::nullopt;
  return pnlPillColors(*pill, GlobalThemeExtensions(this).isDarkMode());
}

BottomNavPalette CustomBottomNavBar::palette() const {
  return bottomNavPalette(GlobalThemeExtensions(this).isDarkMode());
}

void CustomBottomNavBar::render() {
  const bool dark = GlobalThemeExtensions(this).isDarkMode();
  const BottomNavPalette colors = bottomNavPalette(dark);
  // Items were appended in tab order, so one index serves tabs_ and items_ alike. Tabs other than
  // trade get no amount, which makes them show their label.
  for (int i = 0; i < items_.size(); ++i) {
    const std::optional<double> pill = tabs_[i].id == kTradeId ? tracker_->total() : std::nullopt;
    asItem(items_[i])->setState(i == current_, pill, colors, dark);
  }
  update();
}

void CustomBottomNavBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Brightness is looked up through this widget, so it is read again once the bar sits under
  // another parent.
  if (event->type() == QEvent::ParentChange) render();
}

void CustomBottomNavBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Requests are dropped while hidden, so the total may be old.
  tracker_->rebuildNow();
}

void CustomBottomNavBar::paintEvent(QPaintEvent*) {
  const BottomNavPalette colors = palette();
  QPainter p(this);
  p.fillRect(rect(), colors.background);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colors.border, 0.8));
  // A 0.8 px pen centred on y = 0.4 covers 0 to 0.8, which stays inside the 1 px top margin that
  // the layout keeps free of items.
  p.drawLine(QPointF(0, 0.4), QPointF(width(), 0.4));
}

}  // namespace qv
