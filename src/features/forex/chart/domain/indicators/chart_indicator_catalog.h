#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"

namespace qv {

class PreferencesStore;

// The fixed catalogue of the chart's 68 studies, built once on first use, and
// the stored set of active study ids.
class ChartIndicatorCatalog {
 public:
  static inline const QString kActiveIndicatorsKey = QStringLiteral("qv_chart_active_indicators_v3");
  // Lower panes the chart draws under its candles: a lower study beyond them would
  // be active without showing anywhere.
  static constexpr int kMaxSubpanes = 3;

  static const QList<ChartIndicatorSpec>& all();
  // The entry with this id, or null.
  static const ChartIndicatorSpec* byId(const QString& id);

  // The ids in order without the lower studies after the first kMaxSubpanes.
  static QStringList withinSubpaneLimit(const QStringList& ids);
  // The stored active ids in display order: unknown and repeated ids dropped, and
  // lower studies beyond the panes drawn (a set saved by an older run may hold
  // more); nothing stored, or a value of another type, gives none.
  static QStringList loadSavedIndicatorIds(const PreferencesStore& store);
  // Stores the ids as a list (an empty set as []); a failed write is ignored.
  static void saveIndicatorIds(PreferencesStore& store, const QStringList& ids);

  // The plots an entry returns, without values, in drawing order.
  static const QList<ChartIndicatorPlot>& plotTemplates(const ChartIndicatorSpec& spec);
};

}  // namespace qv
