/*
 * Lays a panel along the bottom of a modal overlay, with the content in a scroll area below a
 * strip kept for the handle. One method computes the panel's geometry, either from a fixed share
 * of the overlay's height or from the content's wishes. It runs again when the share changes or
 * the content asks for a new layout.
 */
#include "core/widgets/bottom_sheet.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/nearest_ancestor.h"

namespace qv {

namespace {

// The strip above the content; the handle, drawn from 9 to 13, lies inside it.
constexpr int kHandleArea = 22;

// The sheet's body: page background with rounded top corners and the drag handle.
class SheetPanel : public QWidget {
 public:
  using QWidget::QWidget;
  qreal radius = 10;

 protected:
  void paintEvent(QPaintEvent*) override {
    GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = radius;
    const QRectF box(rect());
    QPainterPath path;
    // The outline runs one unit past the bottom edge, where it is clipped, so the antialiased
    // lower edge does not show.
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + r);
    // Qt counts angles counter-clockwise from the right: this arc starts at the left side (180)
    // and turns clockwise to the top.
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, t.background());
    p.setPen(Qt::NoPen);
    p.setBrush(t.borderColor());
    p.drawRoundedRect(QRectF(box.center().x() - 18, 9, 36, 4), 2, 2);
  }
};

}  // namespace

BottomSheet::BottomSheet(QWidget* anyWidgetInWindow, QWidget* content)
    : ModalOverlay(anyWidgetInWindow), panel_(new SheetPanel(this)), scroll_(new QScrollArea), content_(content) {
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, kHandleArea, 0, 0);
  column->setSpacing(0);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(content_);
  column->addWidget(scroll_);
  content_->installEventFilter(this);
}

BottomSheet* BottomSheet::open(QWidget* anyWidgetInWindow, QWidget* content, bool dismissible) {
  auto* sheet = new BottomSheet(anyWidgetInWindow, content);
  sheet->setDismissible(dismissible);
  sheet->present();
  return sheet;
}

BottomSheet* BottomSheet::containing(const QWidget* widget) {
  return nearestAncestor<BottomSheet>(widget);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  // Rows shown or hidden in the content change the height the sheet needs.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) layoutPanel();
  return ModalOverlay::eventFilter(watched, event);
}

void BottomSheet::setHeightShare(double share) {
  heightShare_ = share;
  layoutPanel();
}

void BottomSheet::setTopCornerRadius(double radius) {
  // The cast holds because the constructor makes panel_ a SheetPanel and nothing replaces it.
  static_cast<SheetPanel*>(panel_)->radius = radius;
  panel_->update();
}

void BottomSheet::layoutPanel() {
  // In an overlay 1000 wide the panel is 640 wide and starts at 180.
  const int width = qMin(this->width(), kMaxWidth);
  // A share above 0 ignores the content's height: 0.5 of an overlay 800 high gives a panel 400
  // high; 0 or less returns to the content's height.
  if (heightShare_ > 0) {
    const int height = static_cast<int>(this->height() * heightShare_);
    panel_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
    return;
  }
  int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
  // The minimum heights win over a smaller hint, so the content is not sized below them.
  wanted = qMax(wanted, qMax(content_->minimumSizeHint().height(), content_->minimumHeight()));
  // In an overlay 800 high, content of 300 gives a panel of 322; content of 900 would need 922, is
  // capped at 720 and scrolls.
  const int height = qMin(wanted + kHandleArea, static_cast<int>(this->height() * 0.9));
  panel_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

}  // namespace qv
