#pragma once
// The ticket filter sheet: "Filter Tickets", a status row (ALL, PENDING, OPEN,
// REPLIED, CLOSED) and a priority row (ALL, LOW, MEDIUM, HIGH), then "Clear" and
// "Apply". It always opens at ALL in both rows; "Clear" goes back to ALL and
// stays open; "Apply" closes its BottomSheet with a TicketFilterAnswer; any other
// way of closing answers nothing.

#include <QAbstractButton>
#include <QList>
#include <functional>
#include <optional>

#include "features/support/domain/entities/support_ticket_entity.h"

class QPushButton;

namespace qv {

// None in a field means all: that filter is dropped.
struct TicketFilterAnswer {
  std::optional<TicketStatus> status;
  std::optional<TicketImportance> importance;
  bool operator==(const TicketFilterAnswer&) const = default;
};

// One choice of a row: filled with its colour when chosen, else outlined.
class TicketFilterChip : public QAbstractButton {
  Q_OBJECT
 public:
  using ColorFn = std::function<QColor(const QWidget&)>;
  TicketFilterChip(const QString& label, ColorFn chosenColor, QWidget* parent = nullptr);

  bool isChosen() const { return chosen_; }
  void setChosen(bool chosen);
  QColor chosenColor() const { return chosenColor_(*this); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorFn chosenColor_;
  bool chosen_ = false;
};

class FilterBottomSheet : public QWidget {
  Q_OBJECT
 public:
  explicit FilterBottomSheet(QWidget* parent = nullptr);

  const TicketFilterAnswer& selection() const { return selection_; }
  // The chip labelled `label` in the status or the priority row.
  TicketFilterChip* statusChip(const QString& label) const;
  TicketFilterChip* priorityChip(const QString& label) const;
  QPushButton* clearButton() const { return clear_; }
  QPushButton* applyButton() const { return apply_; }

  void chooseStatus(std::optional<TicketStatus> status);
  void chooseImportance(std::optional<TicketImportance> importance);
  // Both rows back to ALL; the sheet stays open.
  void clearFilters();
  // Closes the sheet holding this form with the current choices.
  void applyFilters();

 private:
  void render();

  TicketFilterAnswer selection_;
  QList<std::pair<std::optional<TicketStatus>, TicketFilterChip*>> statusChips_;
  QList<std::pair<std::optional<TicketImportance>, TicketFilterChip*>> priorityChips_;
  QPushButton* clear_;
  QPushButton* apply_;
};

}  // namespace qv
