#include "features/forex/presentation/widgets/mt5_level_stepper_field.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"

namespace qv {

namespace {

const QColor kStepBlue(0x1A, 0x73, 0xE8);

// A round minus or plus button drawn in blue.
class StepButton : public QAbstractButton {
 public:
  StepButton(bool plus, QWidget* parent = nullptr) : QAbstractButton(parent), plus_(plus) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(36, 36);
    setAccessibleName(plus ? QStringLiteral("Plus one pip") : QStringLiteral("Minus one pip"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (isDown() || underMouse()) {
      QColor tint = kStepBlue;
      tint.setAlphaF(isDown() ? 0.16 : 0.08);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(box);
    }
    p.setPen(QPen(kStepBlue, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    const qreal arm = 7;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    if (plus_) p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
  }
  void enterEvent(QEnterEvent* e) override {
    update();
    QAbstractButton::enterEvent(e);
  }
  void leaveEvent(QEvent* e) override {
    update();
    QAbstractButton::leaveEvent(e);
  }

 private:
  bool plus_;
};

// The row of minus, text and plus with its accent underline.
class UnderlinedRow : public QWidget {
 public:
  explicit UnderlinedRow(QColor accent) : accent_(accent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1.5, width(), 1.5), accent_);
  }

 private:
  QColor accent_;
};

// "Clear": small secondary text that acts on a click.
class ClearLink : public ThemedLabel {
 public:
  explicit ClearLink(std::function<void()> onClick)
      : ThemedLabel(QStringLiteral("Clear"),
                    [](const GlobalThemeExtensions& t) { return AppFonts::labelSmall(t.textSecondary()); }),
        onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

Mt5LevelStepperField::Mt5LevelStepperField(const QString& label, const QColor& accent, const QString& hint,
                                           QWidget* parent)
    : QWidget(parent), accent_(accent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* labelLine = new QHBoxLayout;
  labelLine->setSpacing(6);
  auto* bar = new QWidget;
  bar->setFixedSize(3, 12);
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, accent);
  bar->setPalette(barPalette);
  labelLine->addWidget(bar);
  labelLine->addWidget(new ThemedLabel(label, [](const GlobalThemeExtensions& t) {
    return AppFonts::labelSmall(t.textSecondary()).withWeight(700).withSize(11);
  }));
  labelLine->addStretch(1);
  clear_ = new ClearLink([this] { emit clearClicked(); });
  labelLine->addWidget(clear_);
  column->addLayout(labelLine);

  auto* row = new UnderlinedRow(accent);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 2);
  rowLayout->setSpacing(2);
  minus_ = new StepButton(false);
  plus_ = new StepButton(true);
  edit_ = new QLineEdit;
  edit_->setAlignment(Qt::AlignCenter);
  edit_->setPlaceholderText(hint);
  edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  edit_->setFrame(false);
  edit_->setStyleSheet(
      QStringLiteral("QLineEdit { border: none; background: transparent; padding: 6px 2px; "
                     "font-size: 15px; font-weight: 700; }"));
  {
    GlobalThemeExtensions t(this);
    QPalette p = edit_->palette();
    p.setColor(QPalette::PlaceholderText, t.textTertiary());
    edit_->setPalette(p);
  }
  rowLayout->addWidget(minus_);
  rowLayout->addWidget(edit_, 1);
  rowLayout->addWidget(plus_);
  column->addWidget(row);

  error_ = new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::labelSmall(t.colors().error); });
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setMinimumHeight(error_->fontMetrics().height() + 2);
  error_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(error_);

  connect(minus_, &QAbstractButton::clicked, this, &Mt5LevelStepperField::minusClicked);
  connect(plus_, &QAbstractButton::clicked, this, &Mt5LevelStepperField::plusClicked);
  redraw();
}

QString Mt5LevelStepperField::text() const {
  return edit_->text();
}

void Mt5LevelStepperField::setText(const QString& text) {
  edit_->setText(text);
}

void Mt5LevelStepperField::redraw() {
  clear_->setVisible(!edit_->text().trimmed().isEmpty());
}

void Mt5LevelStepperField::setError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
}

std::optional<QString> Mt5LevelStepperField::error() const {
  if (error_->text().isEmpty()) return std::nullopt;
  return error_->text();
}

}  // namespace qv
