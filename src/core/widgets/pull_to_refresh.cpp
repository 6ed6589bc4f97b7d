/*
 * Turns F5, or wheel scrolling past the top of a list, into one run of the page's refresh. The
 * filter on the viewport adds upward scrolling to pulled_, and once that reaches the threshold
 * refresh() starts the run() coroutine. pulled_ and refreshing_ decide what shows: render()
 * derives the strip's visibility and the spinner's value from them.
 */
#include "core/widgets/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/async/detached.h"
#include "core/widgets/circular_progress_indicator.h"

namespace qv {

namespace {

constexpr int kStripHeight = 40;
constexpr int kSpinnerSize = 22;
// One notch of a wheel (120 units) pulls this many pixels.
constexpr int kPixelsPerNotch = 24;

}  // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, Refresh refresh, QWidget* parent)
    : QWidget(parent), area_(area), refresh_(std::move(refresh)), pullReset_(new QTimer(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new QWidget;
  strip_->setFixedHeight(kStripHeight);
  auto* row = new QHBoxLayout(strip_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(spinner_ = new CircularProgressIndicator(kSpinnerSize, 2.5), 0, Qt::AlignCenter);
  column->addWidget(strip_);
  column->addWidget(area_, 1);
  area_->viewport()->installEventFilter(this);

  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  f5->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f5, &QShortcut::activated, this, &PullToRefresh::refresh);

  pullReset_->setSingleShot(true);
  connect(pullReset_, &QTimer::timeout, this, [this] {
    pulled_ = 0;
    render();
  });
  render();
}

double PullToRefresh::pullProgress() const {
  return qBound(0.0, double(pulled_) / kPullThreshold, 1.0);
}

void PullToRefresh::refresh() {
  if (refreshing_ || !refresh_) return;
  runDetached(run());
}

QCoro::Task<void> PullToRefresh::run() {
  QPointer<PullToRefresh> self(this);
  refreshing_ = true;
  pulled_ = 0;
  render();
  emit refreshingChanged(true);
  try {
    co_await refresh_();
  } catch (...) {
    // The page reports its own failures; the spinner still has to stop.
  }
  // The widget may be destroyed while the refresh is awaited; the guard then ends the coroutine
  // before it touches a member.
  if (!self) co_return;
  refreshing_ = false;
  render();
  emit refreshingChanged(false);
}

void PullToRefresh::pull(int pixels) {
  pulled_ += pixels;
  // Restarts with each step, so a pull lapses 600 ms after its last step, not its first.
  pullReset_->start(kPullResetMs);
  if (pulled_ >= kPullThreshold) {
    refresh();
  } else {
    render();
  }
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::Wheel && !refreshing_) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Without pixel deltas the angle is converted: one notch gives 120 * 24 / 120 = 24 pixels, so
    // three notches reach the threshold of 72.
    const int dy =
        !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() * kPixelsPerNotch / 120;
    const QScrollBar* bar = area_->verticalScrollBar();
    if (dy > 0 && bar->value() == bar->minimum()) {
      pull(dy);
    } else if (dy < 0 && pulled_ > 0) {
      pulled_ = 0;
      render();
    }
  }
  // The base filter returns false, so the list still receives the wheel event and scrolls.
  return QWidget::eventFilter(watched, event);
}

void PullToRefresh::render() {
  strip_->setVisible(refreshing_ || pulled_ > 0);
  spinner_->setValue(refreshing_ ? std::nullopt : std::optional<double>(pullProgress()));
}

}  // namespace qv
