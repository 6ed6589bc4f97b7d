/*
 * Keeps the chosen indicator ids in the order they were added and works out the texts and sections
 * the picker shows. toggle() changes the choice, or refuses a lower-pane study when the panes are
 * full and leaves a notice instead. sections() is built anew on each call from the catalogue, the
 * category filter and the query, so it holds no state to keep in step.
 */
#include "features/forex/chart/presentation/models/chart_indicator_picker_model.h"

#include <algorithm>

#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"

namespace qv {

namespace {

// "Only 3 lower-pane studies fit under the chart. Remove RSI 14, MACD or Stoch to add CCI 20."
QString subpaneLimitText(const QList<const ChartIndicatorSpec*>& taken, const ChartIndicatorSpec& refused) {
  QStringList labels;
  for (const ChartIndicatorSpec* spec : taken) labels << spec->shortLabel;
  // Needs a non-empty list; toggle() calls this only once the lower panes are full. A single label
  // is named without "or".
  const QString last = labels.takeLast();
  const QString named = labels.isEmpty() ? last : labels.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
  return QStringLiteral("Only %1 lower-pane studies fit under the chart. Remove %2 to add %3.")
      .arg(QString::number(ChartIndicatorCatalog::kMaxSubpanes), named, refused.shortLabel);
}

}  // namespace

void ChartIndicatorPickerModel::toggle(const QString& id) {
  limitNotice_.reset();
  // Removal comes before the limit check, so a chosen study can be taken out even when the panes
  // are full.
  if (selected_.removeOne(id)) return;
  const ChartIndicatorSpec* spec = ChartIndicatorCatalog::byId(id);
  if (spec && spec->pane == ChartIndicatorPane::subpane) {
    QList<const ChartIndicatorSpec*> lower = selectedSpecs();
    // Overlays on the price area do not count towards the limit.
    lower.removeIf([](const ChartIndicatorSpec* s) { return s->pane != ChartIndicatorPane::subpane; });
    if (lower.size() >= ChartIndicatorCatalog::kMaxSubpanes) {
      limitNotice_ = subpaneLimitText(lower, *spec);
      return;
    }
  }
  selected_.append(id);
}

QList<const ChartIndicatorSpec*> ChartIndicatorPickerModel::selectedSpecs() const {
  QList<const ChartIndicatorSpec*> specs;
  for (const QString& id : selected_) {
    // Ids the catalogue does not know are skipped, so this list can be shorter than the selection.
    if (const ChartIndicatorSpec* spec = ChartIndicatorCatalog::byId(id)) specs.append(spec);
  }
  return specs;
}

QString ChartIndicatorPickerModel::addedText() const {
  if (selected_.isEmpty()) return QStringLiteral("None added");
  return QStringLiteral("%1 added").arg(selected_.size());
}

void ChartIndicatorPickerModel::tapCategory(std::optional<ChartIndicatorCategory> category) {
  // Tapping the active category again clears the filter.
  filter_ = category == filter_ ? std::nullopt : category;
}

QList<ChartIndicatorPickerModel::Section> ChartIndicatorPickerModel::sections() const {
  const QString q = query_.trimmed().toLower();
  QList<Section> sections;
  for (const ChartIndicatorSpec& spec : ChartIndicatorCatalog::all()) {
    if (filter_ && spec.category != *filter_) continue;
    const QString categoryLabel = chartIndicatorCategoryLabel(spec.category);
    // A match in any one of the title, short label or category is enough; a blank query lets
    // everything through.
    if (!q.isEmpty() && !spec.title.toLower().contains(q) && !spec.shortLabel.toLower().contains(q) &&
        !categoryLabel.toLower().contains(q)) {
      continue;
    }
    auto section =
        std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.category == spec.category; });
    // Sections appear in the order their categories first occur among the matches, and none is
    // ever empty.
    if (section == sections.end()) {
      sections.append({spec.category, categoryLabel.toUpper(), {}});
      // Appending may move the list's storage, so the iterator is taken afresh.
      section = sections.end() - 1;
    }
    // Stores the address of the catalogue's spec, so the loop variable must stay a reference.
    section->entries.append(&spec);
  }
  return sections;
}

QString ChartIndicatorPickerModel::noMatchText() const {
  return QStringLiteral("No indicators match \"%1\"").arg(query_);
}

}  // namespace qv
