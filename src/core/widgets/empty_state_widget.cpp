/*
 * Stacks a tinted icon circle, a title, a message and an optional action button in the middle of
 * the available space. Equal stretches above and below the stack keep it centred vertically. The
 * labels receive functions from theme to text style instead of fixed styles, and the circle reads
 * its colours from the theme on each paint.
 */
#include "core/widgets/empty_state_widget.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"

namespace qv {

namespace {

// The icon inside a 56 circle of the primary container colour.
class IconBubble : public QWidget {
 public:
  IconBubble(QString icon, QWidget* parent = nullptr) : QWidget(parent), icon_(std::move(icon)) {
    setFixedSize(56, 56);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    GlobalThemeExtensions t(this);
    const AppColorScheme& c = t.colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The container colours are optional in a scheme; circle and icon each fall back separately to
    // the primary pair.
    p.setBrush(c.primaryContainer.value_or(c.primary));
    p.drawEllipse(QRectF(rect()));
    // The 26 pixel icon is inset by 15 on each side, which fills the 56 of the circle: 15 + 26 +
    // 15.
    QvIcons::paint(p, QRectF(15, 15, 26, 26), icon_, c.onPrimaryContainer.value_or(c.onPrimary));
  }

 private:
  QString icon_;
};

}  // namespace

EmptyStateWidget::EmptyStateWidget(const QString& iconName, const QString& title, const QString& message,
                                   const QString& actionLabel, std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(new IconBubble(iconName), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  title_ = new ThemedLabel(title, [](const GlobalThemeExtensions& t) {
    return t.textTheme().titleLarge.withWeight(600).withColor(t.textPrimary());
  });
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  column->addWidget(title_);
  column->addSpacing(8);
  message_ = new ThemedLabel(
      message, [](const GlobalThemeExtensions& t) { return t.textTheme().bodyMedium.withColor(t.textSecondary()); });
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_);
  // A label without an action, or an action without a label, yields no button, and button_ stays
  // null.
  if (!actionLabel.isEmpty() && action) {
    column->addSpacing(20);
    button_ = new QPushButton(actionLabel);
    button_->setCursor(Qt::PointingHandCursor);
    // The click handler holds its own copy of the action, so the caller's function need not
    // outlive the constructor.
    connect(button_, &QPushButton::clicked, this, [action] { action(); });
    column->addWidget(button_, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

}  // namespace qv
