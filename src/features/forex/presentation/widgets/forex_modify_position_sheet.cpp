/*
 * Shows one open position with two editable levels and hands the confirmed ones back to the
 * coroutine that opened the sheet. The model tells what the position looks like now and whether it
 * is closed; the form turns that position and the field texts into display texts, stepped values
 * and checks; the widget only carries data between them. Each change of the model runs render,
 * which gives the form the new position before reading any text from it. The levels leave by
 * confirm alone.
 */
#include "features/forex/presentation/widgets/forex_modify_position_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/models/forex_modify_position_model.h"
#include "features/forex/presentation/widgets/mt5_level_stepper_field.h"

namespace qv {

namespace {

// The terminal's fixed trading colours.
const QColor kBlue(0x1A, 0x73, 0xE8);
const QColor kRed(0xD9, 0x30, 0x25);
// Only the stripe of a position that is not a buy uses this; its side text and a loss are red.
const QColor kOrange(0xD9, 0x77, 0x24);

// The style function ignores the theme, so the colour is the same in every theme. The values are
// captured by copy because the label may call the function again after this returns.
ThemedLabel* fixedColourLabel(const QString& text, QColor colour, int weight, double size) {
  return new ThemedLabel(
      text, [colour, weight, size](const GlobalThemeExtensions& t) { return AppFonts::inter(colour, weight, size); });
}

}  // namespace

// The wait ends when the content finds this same sheet through BottomSheet::containing and
// completes or dismisses it. The type awaited here must match the one confirm passes to complete.
QCoro::Task<std::optional<ForexModifyLevels>> showForexModifyPositionSheet(QWidget* context,
                                                                           ForexTerminalServices services,
                                                                           ForexPosition position,
                                                                           std::optional<int> precision) {
  auto* content = new ForexModifyPositionSheet(std::move(services), std::move(position), precision);
  auto* sheet = BottomSheet::open(context, content);
  co_return co_await sheet->result<ForexModifyLevels>();
}

// The form starts from the model's live position, so model_ has to be declared before form_. The
// model is a child of this widget and is deleted with it.
ForexModifyPositionSheet::ForexModifyPositionSheet(ForexTerminalServices services, ForexPosition position,
                                                   std::optional<int> precision, QWidget* parent)
    : QWidget(parent),
      model_(new ForexModifyPositionModel(std::move(services), position, this)),
      form_(model_->livePosition(), precision) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 4, 20, 20);
  column->setSpacing(14);
  // Creates detail_ and profit_, so it must run before the first render, which writes to both.
  column->addWidget(buildHeader());
  column->addWidget(new HairlineDivider({.opacity = 0.6}));

  const QString hint = QStringLiteral("Not set");
  stopLoss_ = new Mt5LevelStepperField(QStringLiteral("S / L"), kRed, hint);
  takeProfit_ = new Mt5LevelStepperField(QStringLiteral("T / P"), kBlue, hint);
  stopLoss_->setObjectName(QStringLiteral("stopLoss"));
  takeProfit_->setObjectName(QStringLiteral("takeProfit"));
  // The level texts are filled in only here. render leaves them alone, so a tick never overwrites
  // what the user is typing.
  stopLoss_->setText(form_.initialStopLossText());
  takeProfit_->setText(form_.initialTakeProfitText());
  // One holder for both fields lets render hide or show them together.
  levels_ = new QWidget;
  auto* fields = new QHBoxLayout(levels_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(16);
  fields->addWidget(stopLoss_, 1);
  fields->addWidget(takeProfit_, 1);
  column->addWidget(levels_);

  modify_ = new QPushButton(QStringLiteral("MODIFY"));
  modify_->setProperty("variant", "filled");
  modify_->setCursor(Qt::PointingHandCursor);
  modify_->setStyleSheet(
      QStringLiteral("QPushButton { background: #1A73E8; color: white; }"
                     "QPushButton:hover { background: #3A87EC; }"
                     "QPushButton:pressed { background: #1660C4; }"));
  column->addWidget(modify_);

  // Once the book no longer holds the position, the sheet says so and only closes.
  closedText_ = new ThemedLabel(
      kClosedText, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 600, 14); });
  closedText_->setObjectName(QStringLiteral("closedText"));
  closedText_->setWordWrap(true);
  // Hidden explicitly, since otherwise it would appear with its parent when the sheet is shown.
  // showsClosed also reads this state.
  closedText_->hide();
  column->addWidget(closedText_);
  closeSheet_ = new QPushButton(kCloseLabel);
  closeSheet_->setObjectName(QStringLiteral("closeSheet"));
  closeSheet_->setProperty("variant", QStringLiteral("outlined"));
  closeSheet_->setCursor(Qt::PointingHandCursor);
  closeSheet_->hide();
  column->addWidget(closeSheet_);
  connect(closeSheet_, &QPushButton::clicked, this, [this] {
    if (auto* sheet = BottomSheet::containing(this)) sheet->dismiss();
  });

  // Both fields share the same handlers; each connection captures its own field, so a click
  // changes only the level it belongs to.
  for (Mt5LevelStepperField* field : {stopLoss_, takeProfit_}) {
    connect(field, &Mt5LevelStepperField::minusClicked, this, [this, field] { step(field, -1); });
    connect(field, &Mt5LevelStepperField::plusClicked, this, [this, field] { step(field, +1); });
    connect(field, &Mt5LevelStepperField::clearClicked, this, [this, field] { clear(field); });
    field->redraw();
  }
  connect(modify_, &QPushButton::clicked, this, &ForexModifyPositionSheet::confirm);
  connect(model_, &ForexModifyPositionModel::changed, this, &ForexModifyPositionSheet::render);
  // Also covers a position that is already closed when the sheet opens: it then starts with the
  // closed text without waiting for a change.
  render();
}

// Asks for the label's own hidden flag. isVisible would also be false while the sheet itself is
// not on screen yet, as during the render in the constructor.
bool ForexModifyPositionSheet::showsClosed() const {
  return !closedText_->isHidden();
}

// Switches between the editable and the closed state. The closed state is drawn once: later
// changes return at the test below, so the focus is not pulled back to the button again and again.
void ForexModifyPositionSheet::render() {
  const bool closed = model_->isClosed();
  if (closed && showsClosed()) return;  // nothing on it moves any more
  levels_->setHidden(closed);
  modify_->setHidden(closed);
  profit_->setHidden(closed);
  closedText_->setVisible(closed);
  closeSheet_->setVisible(closed);
  ForexPosition shown = model_->livePosition();
  // A closed position has no price or profit that moves.
  if (closed) shown.currentPrice.reset();
  // The form must have the new position before the lines below: the detail and profit texts come
  // from it, and the profit's style asks it for the sign.
  form_.setPosition(std::move(shown));
  detail_->setText(form_.detailText());
  profit_->setText(form_.profitText());
  profit_->refreshStyle();  // its colour follows the sign
  // The fields and "MODIFY" are hidden by now, so the keyboard goes to the one button left.
  if (closed) closeSheet_->setFocus();
}

// Reads the title, side and first figures from form_, which must already be built. The title, side
// and stripe are set for good; only detail_ and profit_ are kept for render.
QWidget* ForexModifyPositionSheet::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);

  auto* stripe = new QWidget;
  stripe->setFixedWidth(3);
  // A plain child widget does not paint its palette's window colour unless this is on; the stripe
  // would be invisible.
  stripe->setAutoFillBackground(true);
  QPalette stripePalette = stripe->palette();
  stripePalette.setColor(QPalette::Window, form_.isBuy() ? kBlue : kOrange);
  stripe->setPalette(stripePalette);
  row->addWidget(stripe);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(3);
  auto* first = new QHBoxLayout;
  first->setSpacing(0);
  first->addWidget(new ThemedLabel(
      form_.title(), [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, 15); }));
  first->addWidget(fixedColourLabel(form_.sideText(), form_.isBuy() ? kBlue : kRed, 600, 15));
  first->addStretch(1);
  lines->addLayout(first);
  detail_ = new ThemedLabel(form_.detailText(),
                            [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 400, 12); });
  lines->addWidget(detail_);
  row->addLayout(lines, 1);

  // Captures the sheet and not a colour, so each refreshStyle picks blue or red from the form's
  // current profit.
  profit_ = new ThemedLabel(form_.profitText(), [this](const GlobalThemeExtensions&) {
    return AppFonts::inter(form_.isProfitUp() ? kBlue : kRed, 800, 15);
  });
  profit_->setObjectName(QStringLiteral("profit"));
  row->addWidget(profit_, 0, Qt::AlignVCenter);
  // Keeps a text with something like "<b>" in it from being shown as rich text. It comes last
  // because findChildren sees only labels the layouts have already placed under the header.
  for (auto* label : header->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  return header;
}

// Steps from the text now in the field, typed or stepped before. An error belonged to the old
// text, so it goes away; the new value is checked only on "MODIFY".
void ForexModifyPositionSheet::step(Mt5LevelStepperField* field, int steps) {
  field->setText(form_.stepped(field->text(), steps));
  field->setError(std::nullopt);
  field->redraw();
}

void ForexModifyPositionSheet::clear(Mt5LevelStepperField* field) {
  field->setText({});
  field->setError(std::nullopt);
  field->redraw();
}

// Both errors are set on every try, so a message from an earlier try disappears once its level
// passes. Without levels the sheet stays open with the texts as typed.
void ForexModifyPositionSheet::confirm() {
  if (model_->isClosed()) return;  // nothing left to modify
  const auto submission = form_.confirm(stopLoss_->text(), takeProfit_->text());
  stopLoss_->setError(submission.stopLossError);
  takeProfit_->setError(submission.takeProfitError);
  if (!submission.levels) return;
  if (auto* sheet = BottomSheet::containing(this)) sheet->complete(*submission.levels);
}

}  // namespace qv
