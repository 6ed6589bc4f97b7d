/*
 * Builds one price level from a label line, an Mt5StepRow and an error label, and passes the
 * user's clicks on as signals. The line edit and both buttons come from the step row; this class
 * keeps pointers to them and reads the text straight from the edit, so there is no second copy of
 * the value. The error likewise lives only in its label. Setting the text does not touch the
 * "Clear" link, which changes when redraw() is called.
 */
#include "features/forex/presentation/widgets/mt5_level_stepper_field.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/mt5_step_row.h"

namespace qv {

namespace {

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
  // The release counts only with the left button and inside the label, so dragging off before
  // letting go cancels the click.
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
  // A plain QWidget paints no background of its own; with this set it fills itself with the
  // palette's Window colour, which is the accent below.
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

  auto* row = new Mt5StepRow(accent, hint, Mt5StepRow::Underline{});
  edit_ = row->lineEdit();
  minus_ = row->minusButton();
  plus_ = row->plusButton();
  column->addWidget(row);

  error_ = new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::labelSmall(t.colors().error); });
  // Plain text shows any markup in a message as typed.
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  // Room for one line is kept even when the text is empty; a message that wraps to more lines may
  // still grow the field.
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

// Only the link's visibility changes here. Text of nothing but spaces counts as blank, so the link
// hides for it.
void Mt5LevelStepperField::redraw() {
  clear_->setVisible(!edit_->text().trimmed().isEmpty());
}

void Mt5LevelStepperField::setError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
}

// An empty message and no message are the same state: after setError with an empty string this
// gives nullopt.
std::optional<QString> Mt5LevelStepperField::error() const {
  if (error_->text().isEmpty()) return std::nullopt;
  return error_->text();
}

}  // namespace qv
