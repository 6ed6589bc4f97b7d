#include "features/support/presentation/widgets/chat_message_bubble.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/utils/chat_bubble_format.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

namespace {

constexpr int kChatAvatarSize = 32;
constexpr int kChatAvatarGap = 8;
constexpr double kChatBubbleMaxShare = 0.75;

QColor withAlphaF(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// The theme's tertiary colour, the secondary one where a theme leaves it unset.
QColor assistantColor(const GlobalThemeExtensions& t) {
  return t.colors().tertiary.isValid() ? t.colors().tertiary : t.colors().secondary;
}

// The rounded bubble behind the text, painted from its look.
class ChatBubbleSurface : public QWidget {
 public:
  ChatBubbleSurface(const bool& isAgent, const bool& isSystem, QWidget* parent)
      : QWidget(parent), isAgent_(isAgent), isSystem_(isSystem) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const ChatBubbleLook look = ChatBubbleLook::of(isAgent_, isSystem_, GlobalThemeExtensions(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal big = 16;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
    const qreal br = look.bottomRightRadius;
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    const qreal bl = look.bottomLeftRadius;
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
    path.closeSubpath();
    p.setPen(look.border ? QPen(*look.border, 1) : Qt::NoPen);
    p.setBrush(look.fill);
    p.drawPath(path);
  }

 private:
  const bool& isAgent_;
  const bool& isSystem_;
};

// A small circle with the sender's glyph.
class ChatAvatar : public QWidget {
 public:
  ChatAvatar(const bool& isAgent, QWidget* parent) : QWidget(parent), isAgent_(isAgent) {
    setFixedSize(kChatAvatarSize, kChatAvatarSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    paintSupportBadge(p, QRectF(rect()), width() / 2.0, isAgent_ ? t.colors().primary : t.colors().secondary,
                      isAgent_ ? QStringLiteral("support_agent") : QStringLiteral("person"), 7);
  }

 private:
  const bool& isAgent_;
};

}  // namespace

ChatBubbleLook ChatBubbleLook::of(bool isAgent, bool isSystem, const GlobalThemeExtensions& t) {
  ChatBubbleLook look;
  if (isAgent) {
    look.fill = isSystem ? withAlphaF(assistantColor(t), 0.1) : t.cardBackground();
    look.border = t.borderColor();
    look.text = t.textPrimary();
    look.time = t.textTertiary();
    look.bottomLeftRadius = 4;
  } else {
    look.fill = t.colors().primary;
    look.text = Qt::white;
    look.time = withAlphaF(Qt::white, 0.7);
    look.bottomRightRadius = 4;
  }
  look.label = assistantColor(t);
  return look;
}

ChatMessageBubble::ChatMessageBubble(SupportMessageEntity message, bool isAgent, bool isSystem, int index,
                                     const Clock& clock, QWidget* parent)
    : QWidget(parent),
      message_(std::move(message)),
      isAgent_(isAgent),
      isSystem_(isSystem),
      index_(index),
      clock_(clock),
      slide_(kChatBubbleSlideFraction) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  build();
}

void ChatMessageBubble::build() {
  row_ = new QWidget(this);
  auto* rowLayout = new QHBoxLayout(row_);
  rowLayout->setContentsMargins(0, 4, 0, 4);
  rowLayout->setSpacing(kChatAvatarGap);

  surface_ = new ChatBubbleSurface(isAgent_, isSystem_, row_);
  auto* column = new QVBoxLayout(surface_);
  column->setContentsMargins(14, 10, 14, 8);
  column->setSpacing(4);

  assistantLine_ = new QWidget(surface_);
  auto* labelRow = new QHBoxLayout(assistantLine_);
  labelRow->setContentsMargins(0, 0, 0, 0);
  labelRow->setSpacing(4);
  auto lookOf = [this](const GlobalThemeExtensions& t) { return ChatBubbleLook::of(isAgent_, isSystem_, t); };
  labelRow->addWidget(
      new SupportIconView(QStringLiteral("smart_toy"), 14, [lookOf](const auto& t) { return lookOf(t).label; }));
  labelRow->addWidget(new ThemedLabel(QStringLiteral("Assistant"), [lookOf](const GlobalThemeExtensions& t) {
    return AppFonts::labelMedium(lookOf(t).label).withWeight(600);
  }));
  labelRow->addStretch();
  column->addWidget(assistantLine_);

  text_ =
      new ThemedLabel({}, [lookOf](const GlobalThemeExtensions& t) { return AppFonts::bodyMedium(lookOf(t).text); });
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(text_);
  time_ = new ThemedLabel({}, [lookOf](const GlobalThemeExtensions& t) { return AppFonts::bodySmall(lookOf(t).time); });
  column->addWidget(time_);

  avatar_ = new ChatAvatar(isAgent_, row_);
  setMessage(message_, isAgent_, isSystem_);
}

void ChatMessageBubble::setMessage(SupportMessageEntity message, bool isAgent, bool isSystem) {
  message_ = std::move(message);
  isAgent_ = isAgent;
  isSystem_ = isSystem;
  auto* rowLayout = static_cast<QHBoxLayout*>(row_->layout());
  while (rowLayout->count() > 0) delete rowLayout->takeAt(0);
  // The support side reads left to right from its avatar; the user's mirrors it.
  if (isAgent_) {
    rowLayout->addWidget(avatar_, 0, Qt::AlignBottom);
    rowLayout->addWidget(surface_);
    rowLayout->addStretch(1);
  } else {
    rowLayout->addStretch(1);
    rowLayout->addWidget(surface_);
    rowLayout->addWidget(avatar_, 0, Qt::AlignBottom);
  }
  assistantLine_->setVisible(isSystem_);
  text_->setText(message_.text);
  time_->setText(timeText());
  time_->setAlignment(isAgent_ ? Qt::AlignLeft : Qt::AlignRight);
  avatar_->update();
  surface_->setFixedWidth(bubbleWidthFor(std::max(width(), kChatAvatarSize * 3)));
  surface_->update();
  placeRow();
  updateGeometry();
}

QString ChatMessageBubble::timeText() const {
  return chatMessageTimeText(message_.time, clock_.now());
}

bool ChatMessageBubble::isEntering() const {
  return entry_ != nullptr;
}

QSize ChatMessageBubble::sizeHint() const {
  const int width = 400;
  return {width, heightForWidth(width)};
}

QSize ChatMessageBubble::minimumSizeHint() const {
  return {kChatAvatarSize * 3, heightForWidth(kChatAvatarSize * 3)};
}

int ChatMessageBubble::bubbleWidthFor(int width) const {
  const QMargins inner = surface_->layout()->contentsMargins();
  const int maxWidth = std::max(60, static_cast<int>((width - kChatAvatarSize - kChatAvatarGap) * kChatBubbleMaxShare));
  const int maxText = maxWidth - inner.left() - inner.right();
  // As wide as its longest line needs, up to the share of the row a bubble may take.
  int content =
      QFontMetrics(text_->font()).boundingRect(QRect(0, 0, maxText, 1 << 20), Qt::TextWordWrap, message_.text).width();
  content = std::max(content, time_->sizeHint().width());
  if (isSystem_) content = std::max(content, assistantLine_->sizeHint().width());
  return std::min(maxWidth, content + inner.left() + inner.right() + 2);
}

int ChatMessageBubble::heightForWidth(int width) const {
  const int bubbleWidth = bubbleWidthFor(width);
  const QMargins inner = surface_->layout()->contentsMargins();
  const int textWidth = bubbleWidth - inner.left() - inner.right();
  const int spacing = surface_->layout()->spacing();
  int height = inner.top() + inner.bottom() + text_->heightForWidth(textWidth) + spacing + time_->sizeHint().height();
  if (isSystem_) height += assistantLine_->sizeHint().height() + spacing;
  const QMargins row = row_->layout()->contentsMargins();
  return std::max(height, kChatAvatarSize) + row.top() + row.bottom();
}

void ChatMessageBubble::resizeEvent(QResizeEvent*) {
  surface_->setFixedWidth(bubbleWidthFor(width()));
  placeRow();
}

void ChatMessageBubble::placeRow() {
  // The row slides from its own side: left for the support side, right for the user.
  const int shift = static_cast<int>(slide_ * width());
  row_->setGeometry(isAgent_ ? -shift : shift, 0, width(), height());
}

void ChatMessageBubble::showEvent(QShowEvent*) {
  if (entryScheduled_) return;
  entryScheduled_ = true;
  const ChatBubbleEntryTiming timing = chatBubbleEntryTiming(index_);
  QTimer::singleShot(timing.delayMs, this, [this] {
    if (isVisible()) {
      startEntry();
    } else {
      slide_ = 0;  // not on screen when due: it is simply in place
      placeRow();
    }
  });
}

void ChatMessageBubble::startEntry() {
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(kChatBubbleSlideFraction);
  animation->setEndValue(0.0);
  animation->setDuration(chatBubbleEntryTiming(index_).durationMs);
  animation->setEasingCurve(QEasingCurve::OutBack);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    slide_ = value.toDouble();
    placeRow();
  });
  connect(animation, &QVariantAnimation::finished, this, [this] {
    slide_ = 0;
    placeRow();
  });
  entry_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace qv
