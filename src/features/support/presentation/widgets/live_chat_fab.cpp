/*
 * Paints a round button and, when clicked, pushes a page from the supplied factory onto the page
 * stack it finds around itself.
 */
#include "features/support/presentation/widgets/live_chat_fab.h"

#include <QPainter>

#include "core/widgets/page_stack.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

LiveChatFab::LiveChatFab(std::function<QWidget*()> makeLiveChatPage, QWidget* parent)
    : QAbstractButton(parent), makeLiveChatPage_(std::move(makeLiveChatPage)) {
  setObjectName(QStringLiteral("live_chat_fab"));
  setAccessibleName(QStringLiteral("Live chat"));
  setToolTip(QStringLiteral("Live chat"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(56, 56);
  connect(this, &QAbstractButton::clicked, this, &LiveChatFab::openLiveChat);
}

void LiveChatFab::openLiveChat() {
  PageStack* stack = PageStack::of(this);
  // Both checks come before the factory runs, so no page is made without a stack to take it. The
  // stack is looked up at each click, not at construction.
  if (stack == nullptr || !makeLiveChatPage_) return;
  stack->push(makeLiveChatPage_());
}

void LiveChatFab::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The shadow is drawn first and ends at y = 55, while the green ends at 52, leaving a thin dark
  // rim below.
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(QRectF(rect()).adjusted(3, 5, -3, -1));
  p.setBrush(isDown() ? kGreen.darker(115) : kGreen);
  p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -4));
  paintSupportIcon(p, QRectF(17, 15, 22, 22), QStringLiteral("chat_bubble"), Qt::white);
}

}  // namespace qv
