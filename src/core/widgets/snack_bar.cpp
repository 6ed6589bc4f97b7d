#include "core/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "core/time/clock.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar_view.h"

namespace qv {

namespace {
constexpr const char* kHostName = "_qv_snack_bar_host";
// Between a snack bar and a control it moves above.
constexpr int kGapAboveControl = 8;

// A control a trader types in or presses, fixed on screen (not in a list that
// scrolls it away).
bool isFixedControl(const QWidget* w, const QWidget* window) {
  const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                       qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
                       qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
  if (!control) return false;
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (area && area->viewport() == p) return false;
  }
  return true;
}
}  // namespace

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
  if (auto* host = window->findChild<SnackBarHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly)) {
    return host;
  }
  return new SnackBarHost(window);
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
  int bottom = lowest;
  // Up above each fixed control it would cover (a bar of them stacks a few high).
  for (int step = 0; step < 4; ++step) {
    const int clear = bottomClearance(QRect(x, bottom - height, width, height));
    if (clear >= bottom) break;
    bottom = clear - kGapAboveControl;
  }
  if (bottom - height < 0) bottom = lowest;  // no room above them: the window's bottom after all
  view_->setGeometry(x, bottom - height, width, height);
}

int SnackBarHost::bottomClearance(const QRect& band) const {
  int top = band.bottom() + 1;
  for (const QWidget* w : window_->findChildren<QWidget*>()) {
    if (!w->isVisible() || w == view_ || (view_ && view_->isAncestorOf(w)) || !isFixedControl(w, window_)) continue;
    const QRect area(w->mapTo(window_, QPoint(0, 0)), w->size());
    if (area.intersects(band)) top = std::min(top, area.top());
  }
  return top;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) place();
  // Keep the snack bar above overlays opened after it.
  if (watched == window_ && event->type() == QEvent::ChildAdded && view_) view_->raise();
  return QObject::eventFilter(watched, event);
}

}  // namespace qv
