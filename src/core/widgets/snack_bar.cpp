#include "core/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include "core/time/clock.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/nearest_ancestor.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar_view.h"

namespace qv {

namespace {
constexpr const char* kHostName = "_qv_snack_bar_host";
constexpr const char* kTradeButton = "_qv_trade_button";
// Between a snack bar and a control it moves above.
constexpr int kGapAboveControl = 8;

bool isTradeButton(const QWidget* w) {
  return w->property(kTradeButton).toBool();
}

// Whether `area` may scroll its controls away: a list on a page may; a sheet
// whose content shows whole does not.
bool scrollsAway(const QAbstractScrollArea* area) {
  return !nearestAncestor<ModalOverlay>(area) || area->verticalScrollBar()->maximum() > 0;
}

// A control a trader types in or presses, fixed on screen (not in a list that
// scrolls it away).
bool isFixedControl(const QWidget* w, const QWidget* window) {
  if (isTradeButton(w)) return true;
  const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                       qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
                       qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
  if (!control) return false;
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (area && area->viewport() == p && scrollsAway(area)) return false;
  }
  return true;
}

// The part of `w` its parents leave in sight, in `window`'s coordinates.
QRect shownArea(const QWidget* w, const QWidget* window) {
  QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    area &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  }
  return area;
}

// The lowest bottom edge at or above `lowest` where a snack bar of `width` and
// `height` at `x` meets none of `areas`; none when it would leave the window's top.
std::optional<int> freeBottom(const QList<QRect>& areas, int x, int width, int height, int lowest) {
  for (int bottom = lowest; bottom - height >= 0;) {
    const QRect band(x, bottom - height, width, height);
    int top = bottom;
    for (const QRect& area : areas) {
      if (area.intersects(band)) top = std::min(top, area.top());
    }
    if (top >= bottom) return bottom;
    bottom = top - kGapAboveControl;
  }
  return std::nullopt;
}

// Asks the snack bar of a trade button's window to move away when the button, or
// anything holding it, appears, moves or changes size.
class TradeButtonWatch : public QObject {
 public:
  static TradeButtonWatch& instance() {
    static auto* watch = new TradeButtonWatch;  // for the whole run
    return *watch;
  }
  void follow(QWidget* button) {
    button->installEventFilter(this);
    followHolders(button);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize && type != QEvent::ParentChange) {
      return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // Holders change when the button moves to another parent or window.
    if (isTradeButton(w) && (type == QEvent::Show || type == QEvent::ParentChange)) followHolders(w);
    if (SnackBarHost* host = SnackBarHost::existing(w->window())) host->placeSoon();
    return false;
  }

 private:
  void followHolders(QWidget* button) {
    for (QWidget* p = button->parentWidget(); p; p = p->parentWidget()) p->installEventFilter(this);
  }
};
}  // namespace

void keepSnackBarsOff(QWidget* tradeButton) {
  tradeButton->setProperty(kTradeButton, true);
  TradeButtonWatch::instance().follow(tradeButton);
}

void SnackBarSpec::addAction(QString label, std::function<void()> run) {
  if (actionLabel.isEmpty()) {
    actionLabel = std::move(label);
    action = std::move(run);
  } else if (secondActionLabel.isEmpty()) {
    secondActionLabel = std::move(label);
    secondAction = std::move(run);
  }
}

SnackBarHost::SnackBarHost(QWidget* window) : QObject(window), window_(window), clock_(&Clock::system()) {
  setObjectName(QString::fromLatin1(kHostName));
  window_->installEventFilter(this);
}

SnackBarHost* SnackBarHost::of(QWidget* anyWidgetInWindow) {
  QWidget* window = anyWidgetInWindow->window();
  if (SnackBarHost* host = existing(window)) return host;
  return new SnackBarHost(window);
}

SnackBarHost* SnackBarHost::existing(QWidget* window) {
  return window->findChild<SnackBarHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly);
}

SnackBarHost::Entry SnackBarHost::entryFor(SnackBarSpec spec) {
  Entry entry{.spec = std::move(spec)};
  if (entry.spec.outlivesSignOut) return entry;
  if (PageStack* stack = PageStack::ofWindow(window_)) {
    connect(stack, &PageStack::pagesChanged, this, &SnackBarHost::pagesChanged, Qt::UniqueConnection);
    entry.stack = stack;
    entry.page = stack->top();
    entry.bound = true;
  }
  return entry;
}

bool SnackBarHost::belongsOffScreen(const Entry& entry) const {
  if (!entry.bound) return false;
  const auto* stack = qobject_cast<const PageStack*>(entry.stack.data());
  return !stack || !entry.page || stack->top() != entry.page;
}

void SnackBarHost::pagesChanged() {
  std::erase_if(queue_, [this](const Entry& entry) { return belongsOffScreen(entry); });
  if (shown_ && belongsOffScreen(*shown_)) {
    closeCurrent();
    showNext();
  } else {
    place();  // the new page may have its own bottom controls
  }
}

void SnackBarHost::show(SnackBarSpec spec) {
  queue_.push_back(entryFor(std::move(spec)));
  if (!view_) showNext();
}

void SnackBarHost::replace(SnackBarSpec spec) {
  queue_.clear();
  closeCurrent();
  queue_.push_back(entryFor(std::move(spec)));
  showNext();
}

void SnackBarHost::hideCurrent() {
  if (!view_) return;
  closeCurrent();
  showNext();
}

void SnackBarHost::removeAll() {
  std::deque<Entry> notices;
  if (view_ && shown_ && shown_->spec.outlivesSignOut) notices.push_back(*shown_);
  for (Entry& entry : queue_) {
    if (entry.spec.outlivesSignOut) notices.push_back(std::move(entry));
  }
  queue_ = std::move(notices);
  if (view_) closeCurrent();
  showNext();
}

std::optional<QString> SnackBarHost::currentMessage() const {
  if (!view_) return std::nullopt;
  return view_->message();
}

SnackBarView* SnackBarHost::currentView() const {
  return view_;
}

void SnackBarHost::closeCurrent() {
  // The timer may be inside its own timeout signal: stop it and delete it later.
  if (timer_) {
    timer_->stop();
    timer_.release()->deleteLater();
  }
  if (!view_) return;
  view_->hide();
  view_->deleteLater();
  view_ = nullptr;
  shown_.reset();
  emit changed();
}

void SnackBarHost::showNext() {
  if (view_ || queue_.empty()) return;
  Entry entry = std::move(queue_.front());
  queue_.pop_front();
  const SnackBarSpec& spec = entry.spec;
  view_ = new SnackBarView(spec, window_);
  shown_ = entry;
  const auto runs = [this](std::function<void()> action) {
    return [this, action = std::move(action)] {
      if (action) action();
      hideCurrent();
    };
  };
  connect(view_, &SnackBarView::actionPressed, this, runs(spec.action));
  connect(view_, &SnackBarView::secondActionPressed, this, runs(spec.secondAction));
  place();
  view_->show();
  view_->raise();
  timer_ = clock_->singleShot(spec.durationMs, this, [this] { hideCurrent(); });
  emit changed();
}

void SnackBarHost::place() {
  if (!view_) return;
  const int width = qMin(window_->width() - 2 * SnackBarView::kMargin, SnackBarView::kMaxWidth);
  const int height = view_->hasHeightForWidth() ? view_->heightForWidth(width) : view_->sizeHint().height();
  const int x = (window_->width() - width) / 2;
  const int lowest = window_->height() - SnackBarView::kMargin;
  // Up above each fixed control it would cover (a bar of them stacks a few high);
  // with no room above them, above the trade buttons alone; the window's bottom
  // when even those fill it.
  std::optional<int> bottom = freeBottom(controlAreas(false), x, width, height, lowest);
  if (!bottom) bottom = freeBottom(controlAreas(true), x, width, height, lowest);
  view_->setGeometry(x, bottom.value_or(lowest) - height, width, height);
}

void SnackBarHost::placeSoon() {
  if (!view_ || placing_) return;
  placing_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        placing_ = false;
        place();
        if (view_) view_->raise();
      },
      Qt::QueuedConnection);
}

QList<QRect> SnackBarHost::controlAreas(bool tradeOnly) const {
  QList<QRect> areas;
  for (const QWidget* w : window_->findChildren<QWidget*>()) {
    if (!w->isVisible() || w == view_ || (view_ && view_->isAncestorOf(w))) continue;
    if (tradeOnly ? !isTradeButton(w) : !isFixedControl(w, window_)) continue;
    const QRect area = shownArea(w, window_);
    if (!area.isEmpty()) areas.append(area);
  }
  return areas;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) place();
  // Keep the snack bar above overlays opened after it (they raise themselves once
  // built), and off their controls.
  if (watched == window_ && event->type() == QEvent::ChildAdded && view_) {
    view_->raise();
    placeSoon();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qv
