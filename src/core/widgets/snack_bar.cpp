#include "core/widgets/snack_bar.h"

#include <QEvent>
#include <QWidget>

#include "core/time/clock.h"
#include "core/widgets/snack_bar_view.h"

namespace qv {

namespace {
constexpr const char* kHostName = "_qv_snack_bar_host";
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

void SnackBarHost::show(SnackBarSpec spec) {
  queue_.push_back(std::move(spec));
  if (!view_) showNext();
}

void SnackBarHost::replace(SnackBarSpec spec) {
  queue_.clear();
  closeCurrent();
  queue_.push_back(std::move(spec));
  showNext();
}

void SnackBarHost::hideCurrent() {
  if (!view_) return;
  closeCurrent();
  showNext();
}

void SnackBarHost::removeAll() {
  std::deque<SnackBarSpec> notices;
  if (view_ && shown_ && shown_->outlivesSignOut) notices.push_back(*shown_);
  for (SnackBarSpec& spec : queue_) {
    if (spec.outlivesSignOut) notices.push_back(std::move(spec));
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
  SnackBarSpec spec = std::move(queue_.front());
  queue_.pop_front();
  auto action = spec.action;
  view_ = new SnackBarView(spec, window_);
  shown_ = spec;
  connect(view_, &SnackBarView::actionPressed, this, [this, action] {
    if (action) action();
    hideCurrent();
  });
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
  view_->setGeometry((window_->width() - width) / 2, window_->height() - SnackBarView::kMargin - height, width, height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) place();
  // Keep the snack bar above overlays opened after it.
  if (watched == window_ && event->type() == QEvent::ChildAdded && view_) view_->raise();
  return QObject::eventFilter(watched, event);
}

}  // namespace qv
