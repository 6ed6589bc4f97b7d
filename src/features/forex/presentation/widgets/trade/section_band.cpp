#include "features/forex/presentation/widgets/trade/section_band.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

namespace qv {

namespace {

constexpr int kPadH = 16;
constexpr int kIconBox = 28;
constexpr int kIconSize = 20;

// The band's "more" action: three dots, a round tint under the pointer.
class MoreButton : public QAbstractButton {
 public:
  explicit MoreButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kIconBox, kIconBox);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("More"));
    setAccessibleName(QStringLiteral("More"));
    setAttribute(Qt::WA_Hover);
  }

 protected:
  // The tint marks focus only when it came from the keyboard, not from the
  // window giving its first focusable widget the focus.
  void focusInEvent(QFocusEvent* event) override {
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown() || keyboardFocus_) {
      QColor tint = t.textSecondary();
      tint.setAlphaF(isDown() ? 0.18 : 0.10);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(rect());
    }
    const qreal inset = (kIconBox - kIconSize) / 2.0;
    QvIcons::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), QStringLiteral("more_horiz"),
                   t.textSecondary());
  }

 private:
  bool keyboardFocus_ = false;
};

}  // namespace

SectionBand::SectionBand(QString label, std::function<void()> onMore, QWidget* parent)
    : QWidget(parent), label_(std::move(label)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (onMore) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kPadH - (kIconBox - kIconSize) / 2, 0);
    row->addStretch(1);
    row->addWidget(more_ = new MoreButton(this));
    more_->setObjectName(QStringLiteral("sectionMore"));
    connect(more_, &QAbstractButton::clicked, this, [action = std::move(onMore)] { action(); });
  }
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void SectionBand::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.fillRect(rect(), t.cardBackground());
  p.fillRect(QRect(0, 0, width(), 1), t.dividerColor());
  p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
  const Mt5TextRun run{label_, t.textSecondary(), 12, 700};
  const qreal right = more_ ? more_->geometry().left() - 4 : width() - kPadH;
  const qreal top = (height() - mt5LineBox({run}).height) / 2;
  drawMt5Line(p, top, kPadH, right, {run});
}

}  // namespace qv
