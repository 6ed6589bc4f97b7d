/*
 * Shows a round picture, or the initial for as long as no picture is held, and reports left
 * clicks. setProfile() drops the old picture and starts load(), a coroutine that fetches and
 * decodes the new one and then repaints.
 */
#include "features/home/presentation/widgets/nav_avatar.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "core/json/wire_limits.h"
#include "core/network/http_exchange.h"
#include "core/theme/global_theme_extensions.h"
#include "core/time/clock.h"

namespace qv {

NavAvatar::NavAvatar(int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setFixedSize(2 * radius, 2 * radius);
  setCursor(Qt::PointingHandCursor);
}

void NavAvatar::setProfile(const QString& initial, const std::optional<QString>& avatarUrl) {
  if (initial_ != initial) {
    initial_ = initial;
    update();
  }
  // The same address is not fetched again, even if its earlier load failed.
  if (url_ == avatarUrl) return;
  url_ = avatarUrl;
  // Cleared at once, so the previous picture does not stay up while the new one loads.
  picture_ = QImage();
  update();
  if (url_) load(*url_);
}

// The address is taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> NavAvatar::load(QString url) {
  const QUrl address(url);
  // Pictures come only over the web.
  if (!address.isValid() || address.host().isEmpty() || (address.scheme() != u"http" && address.scheme() != u"https")) {
    co_return;
  }
  if (!http_) http_ = new QNetworkAccessManager(this);
  QPointer<NavAvatar> self(this);
  http::Request request;
  request.url = address;
  request.timeouts.totalMs = kLoadTimeoutMs;
  request.maxBodyBytes = static_cast<qint64>(wire::kMaxImageBytes);
  const http::Outcome outcome = co_await http::exchange(*http_, Clock::system(), std::move(request));
  // A failed exchange may have ended inside this widget's destruction: touch nothing.
  if (!outcome.answered()) co_return;
  // The widget may be gone after the wait, so self is tested before url_ is read. A differing url_
  // means the address changed meanwhile, and the late answer is dropped.
  if (!self || url_ != url || outcome.status < 200 || outcome.status > 299) co_return;
  QImage image;
  if (image.loadFromData(outcome.body)) {
    picture_ = image;
    update();
  }
}

void NavAvatar::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, 2 * radius_, 2 * radius_);
  QPainterPath circle;
  circle.addEllipse(box);
  p.fillPath(circle, t.colors().primary);
  if (!picture_.isNull()) {
    p.setClipPath(circle);
    // Fills the circle and crops the excess: at radius 18 a 400 x 200 picture becomes 72 x 36,
    // drawn from x = 18 - 36 = -18.
    const QSize scaled = picture_.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2.0, box.center().y() - scaled.height() / 2.0,
                        scaled.width(), scaled.height());
    p.drawImage(target, picture_);
    return;
  }
  QFont font = AppFonts::inter(t.colors().onPrimary, 700, radius_ * 0.9).font();
  p.setFont(font);
  p.setPen(t.colors().onPrimary);
  p.drawText(box, Qt::AlignCenter, initial_);
}

void NavAvatar::mouseReleaseEvent(QMouseEvent* event) {
  // A release after dragging off the avatar does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace qv
