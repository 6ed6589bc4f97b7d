#pragma once
// The indicator picker's state without widgets: a working copy of the active
// set (insertion order kept; a toggle removes an id or adds it at the end), the
// search text as typed and the category filter, and the grouped listing they
// give. Overlays have no limit; a lower study is refused, in words, once every
// lower pane the chart draws is taken. Nothing reaches the chart until the sheet
// returns the copy.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"

namespace qv {

class ChartIndicatorPickerModel {
 public:
  struct Section {
    ChartIndicatorCategory category;
    QString title;  // the category label in upper case
    QList<const ChartIndicatorSpec*> entries;
  };

  explicit ChartIndicatorPickerModel(QStringList current) : selected_(std::move(current)) {}

  const QStringList& selected() const { return selected_; }
  bool isActive(const QString& id) const { return selected_.contains(id); }
  void toggle(const QString& id);
  void deleteAll() {
    selected_.clear();
    limitNotice_.reset();
  }
  // Why the last lower study tapped was not added, until the next change of the set.
  const std::optional<QString>& limitNotice() const { return limitNotice_; }
  // Selected entries with a catalogue entry, in set order (the chips).
  QList<const ChartIndicatorSpec*> selectedSpecs() const;
  // "None added", or the number of ids (known or not) and " added".
  QString addedText() const;

  const QString& query() const { return query_; }
  void setQuery(QString query) { query_ = std::move(query); }
  const std::optional<ChartIndicatorCategory>& categoryFilter() const { return filter_; }
  // A tab tap: "Browse" (none) clears the filter, the selected tab clears it too,
  // another sets it.
  void tapCategory(std::optional<ChartIndicatorCategory> category);

  // The catalogue entries the filter and the query let through, grouped by
  // category in order of first appearance, entries in catalogue order.
  QList<Section> sections() const;
  // Shown instead of an empty listing, with the query exactly as typed.
  QString noMatchText() const;

 private:
  QStringList selected_;
  std::optional<QString> limitNotice_;
  QString query_;
  std::optional<ChartIndicatorCategory> filter_;
};

}  // namespace qv
