/*
 * Builds a form of two chip rows and two buttons around one selection value. A chip click stores
 * that chip's value in the selection, and render then marks the chips that match it, so the state
 * lives in the selection and the chips only mirror it. Clearing goes the same way, while applying
 * hands the selection to the enclosing bottom sheet. Chips paint themselves and ask a colour
 * function for their fill when drawn as chosen.
 */
#include "features/support/presentation/widgets/filter_bottom_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/support_chip_flow.h"
#include "features/support/presentation/widgets/ticket_header.h"

namespace qv {

namespace {

const QColor kFilterViolet(0x9C, 0x27, 0xB0);

QFont filterChipFont(bool chosen) {
  return TextStyle{.weight = chosen ? 700 : 500, .size = 12}.font();
}

// Finds a chip by its exact text, or gives null. Labels are upper-cased when the chips are made,
// so a lower-case name finds nothing. Each row is searched on its own, which keeps the two "ALL"
// chips apart.
template <class Value>
TicketFilterChip* chipLabelled(const QList<std::pair<std::optional<Value>, TicketFilterChip*>>& chips,
                               const QString& label) {
  for (const auto& [value, chip] : chips) {
    if (chip->text() == label) return chip;
  }
  return nullptr;
}

}  // namespace

TicketFilterChip::TicketFilterChip(const QString& label, ColorFn chosenColor, QWidget* parent)
    : QAbstractButton(parent), chosenColor_(std::move(chosenColor)) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only a real change repaints, so render can call this on each chip after every choice.
void TicketFilterChip::setChosen(bool chosen) {
  if (chosen == chosen_) return;
  chosen_ = chosen;
  update();
}

QSize TicketFilterChip::sizeHint() const {
  // Measured in the bold font even when not chosen, so choosing a chip never changes its width and
  // the row doesn't wrap anew. A label 40 px wide gives a chip of 68 x 34.
  const QFontMetrics fm(filterChipFont(true));
  return {fm.horizontalAdvance(text()) + 28, 34};
}

void TicketFilterChip::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side, so the 1 px outline falls wholly inside the widget instead of
  // being cut at its edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (chosen_) {
    p.setPen(Qt::NoPen);
    p.setBrush(chosenColor());
    // A radius of 17 is half the 34 px height, which makes the ends round.
    p.drawRoundedRect(box, 17, 17);
    p.setPen(Qt::white);
  } else {
    p.setPen(QPen(t.borderColor(), 1));
    p.setBrush(underMouse() ? t.inputBackground() : Qt::transparent);
    p.drawRoundedRect(box, 17, 17);
    p.setPen(t.textSecondary());
  }
  p.setFont(filterChipFont(chosen_));
  p.drawText(rect(), Qt::AlignCenter, text());
}

FilterBottomSheet::FilterBottomSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ticket_filter_sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(QStringLiteral("Filter Tickets"), [](const GlobalThemeExtensions& t) {
    return AppFonts::headlineMedium(t.textPrimary()).withWeight(700);
  }));

  const auto label = [](const QString& text) {
    return new ThemedLabel(
        text, [](const GlobalThemeExtensions& t) { return AppFonts::titleMedium(t.textPrimary()).withWeight(600); });
  };
  // Wraps a constant colour as a colour function that ignores the chip it is given.
  const auto fixed = [](QColor color) { return [color](const QWidget&) { return color; }; };

  column->addWidget(label(QStringLiteral("Status")));
  auto* statusRow = new SupportChipFlow;
  // Captures by reference because it runs only inside this constructor. The click handler it
  // connects lives longer, so that one copies the value.
  const auto addStatus = [&](std::optional<TicketStatus> value, TicketFilterChip::ColorFn color) {
    const QString text = value ? ticketStatusWireName(*value).toUpper() : QStringLiteral("ALL");
    auto* chip = new TicketFilterChip(text, std::move(color));
    connect(chip, &QAbstractButton::clicked, this, [this, value] { chooseStatus(value); });
    // Gives the parentless chip its owner; the list below keeps only a plain pointer for render
    // and the lookups.
    statusRow->addChip(chip);
    statusChips_.append({value, chip});
  };
  // No value stands for ALL. Its colour is read from the theme through the chip at each paint, so
  // it isn't fixed at construction as the others are.
  addStatus(std::nullopt, [](const QWidget& w) { return GlobalThemeExtensions(&w).colors().primary; });
  for (TicketStatus s : {TicketStatus::pending, TicketStatus::open, TicketStatus::replied, TicketStatus::closed}) {
    addStatus(s, fixed(ticketStatusColor(s)));
  }
  column->addWidget(statusRow);

  column->addWidget(label(QStringLiteral("Priority")));
  auto* priorityRow = new SupportChipFlow;
  const auto addPriority = [&](std::optional<TicketImportance> value, TicketFilterChip::ColorFn color) {
    const QString text = value ? ticketImportanceWireName(*value).toUpper() : QStringLiteral("ALL");
    auto* chip = new TicketFilterChip(text, std::move(color));
    connect(chip, &QAbstractButton::clicked, this, [this, value] { chooseImportance(value); });
    priorityRow->addChip(chip);
    priorityChips_.append({value, chip});
  };
  addPriority(std::nullopt, fixed(kFilterViolet));
  // The order here is the order of the chips in the row.
  for (TicketImportance i : {TicketImportance::low, TicketImportance::medium, TicketImportance::high}) {
    addPriority(i, fixed(ticketImportanceColor(i)));
  }
  column->addWidget(priorityRow);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  clear_ = new QPushButton(QStringLiteral("Clear"));
  clear_->setProperty("variant", "outlined");
  clear_->setMinimumHeight(44);
  apply_ = new QPushButton(QStringLiteral("Apply"));
  apply_->setProperty("variant", "filled");
  apply_->setMinimumHeight(44);
  buttons->addWidget(clear_, 1);
  buttons->addWidget(apply_, 1);
  column->addSpacing(4);
  column->addLayout(buttons);
  connect(clear_, &QPushButton::clicked, this, &FilterBottomSheet::clearFilters);
  connect(apply_, &QPushButton::clicked, this, &FilterBottomSheet::applyFilters);
  // Chips start out not chosen; this first pass fills ALL in both rows, since the selection starts
  // empty.
  render();
}

TicketFilterChip* FilterBottomSheet::statusChip(const QString& label) const {
  return chipLabelled(statusChips_, label);
}

TicketFilterChip* FilterBottomSheet::priorityChip(const QString& label) const {
  return chipLabelled(priorityChips_, label);
}

// Choosing the value that is already set leaves it set: a second click on a chip doesn't undo the
// first.
void FilterBottomSheet::chooseStatus(std::optional<TicketStatus> status) {
  selection_.status = status;
  render();
}

void FilterBottomSheet::chooseImportance(std::optional<TicketImportance> importance) {
  selection_.importance = importance;
  render();
}

void FilterBottomSheet::clearFilters() {
  selection_ = {};
  render();
}

void FilterBottomSheet::applyFilters() {
  // Outside a BottomSheet there is nothing to complete, and the call does nothing.
  if (BottomSheet* sheet = BottomSheet::containing(this)) sheet->complete(selection_);
}

void FilterBottomSheet::render() {
  // An empty optional equals only another empty one, so ALL is chosen just when the filter is
  // unset. With status open, the OPEN chip matches and the other four are cleared.
  for (const auto& [value, chip] : statusChips_) chip->setChosen(value == selection_.status);
  for (const auto& [value, chip] : priorityChips_) chip->setChosen(value == selection_.importance);
}

}  // namespace qv
