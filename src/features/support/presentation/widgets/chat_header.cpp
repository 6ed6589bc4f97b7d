#include "features/support/presentation/widgets/chat_header.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/back_navigation.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

namespace {

QColor chatPillColor(LiveChatPill pill, const GlobalThemeExtensions& t) {
  switch (pill) {
    case LiveChatPill::online:
      return t.priceUpColor();
    case LiveChatPill::waiting:
      return t.warningColor();
    case LiveChatPill::offline:
      return t.textTertiary();
  }
  return t.textTertiary();
}

QToolButton* chatHeaderButton(const QString& icon, const QString& label, SupportIconView::ColorFn color,
                              QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFixedSize(40, 40);
  button->setAccessibleName(label);
  button->setToolTip(label);
  auto* glyph = new SupportIconView(icon, 22, std::move(color), button);
  glyph->move(9, 9);
  return button;
}

// A tinted rounded label behind the pill's dot and text.
class ChatPillBox : public QWidget {
 public:
  ChatPillBox(const LiveChatPill& pill, QWidget* parent) : QWidget(parent), pill_(pill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor tint = chatPillColor(pill_, GlobalThemeExtensions(this));
    tint.setAlphaF(0.12);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }

 private:
  const LiveChatPill& pill_;
};

class ChatPillDot : public QWidget {
 public:
  ChatPillDot(const LiveChatPill& pill, QWidget* parent) : QWidget(parent), pill_(pill) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(chatPillColor(pill_, GlobalThemeExtensions(this)));
    p.drawEllipse(QRectF(rect()));
  }

 private:
  const LiveChatPill& pill_;
};

}  // namespace

ChatHeader::ChatHeader(QString appName, std::function<void()> onBack, std::function<void()> onEndChat, QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 12, 1);
  row->setSpacing(8);

  back_ =
      chatHeaderButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), &GlobalThemeExtensions::textPrimary, this);
  back_->setObjectName(QStringLiteral("live_chat_back"));
  BackNavigation::markBackButton(back_);
  connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  row->addWidget(back_);

  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return t.labelL().withWeight(600); });
  title_->setElided(true);
  subtitle_ = new ThemedLabel({}, &GlobalThemeExtensions::bodyS);
  subtitle_->setElided(true);
  titles->addStretch(1);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  titles->addStretch(1);
  row->addLayout(titles, 1);

  pillBox_ = new ChatPillBox(look_.pill, this);
  auto* pillRow = new QHBoxLayout(pillBox_);
  pillRow->setContentsMargins(10, 4, 10, 4);
  pillRow->setSpacing(6);
  pillDot_ = new ChatPillDot(look_.pill, pillBox_);
  pillRing_ = new CircularProgressIndicator(10, 1.5, pillBox_);
  pillText_ = new ThemedLabel({}, [this](const GlobalThemeExtensions& t) {
    return AppFonts::labelMedium(chatPillColor(look_.pill, t)).withWeight(600);
  });
  pillRow->addWidget(pillDot_);
  pillRow->addWidget(pillRing_);
  pillRow->addWidget(pillText_);
  row->addWidget(pillBox_, 0, Qt::AlignVCenter);

  end_ = chatHeaderButton(QStringLiteral("call_end"), QStringLiteral("End chat"),
                          &GlobalThemeExtensions::priceDownColor, this);
  end_->setObjectName(QStringLiteral("live_chat_end"));
  connect(end_, &QToolButton::clicked, this, [onEndChat = std::move(onEndChat)] {
    if (onEndChat) onEndChat();
  });
  row->addWidget(end_);
  setState(LiveChatInitial{});
}

void ChatHeader::setState(const LiveChatState& state) {
  look_ = chatHeaderLook(state, appName_);
  title_->setText(look_.title);
  subtitle_->setText(look_.subtitle);
  pillText_->setText(look_.pillText());
  pillText_->refreshStyle();
  pillText_->setMinimumWidth(pillText_->fontMetrics().horizontalAdvance(pillText_->text()) + 4);
  pillDot_->setVisible(look_.pill != LiveChatPill::waiting);
  pillRing_->setVisible(look_.pill == LiveChatPill::waiting);
  pillRing_->setColor(chatPillColor(look_.pill, GlobalThemeExtensions(this)));
  end_->setVisible(look_.showEndButton);
  pillBox_->update();
}

void ChatHeader::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.fillRect(rect(), t.cardBackground());
  p.fillRect(QRect(0, height() - 1, width(), 1), t.borderColor());
}

}  // namespace qv
