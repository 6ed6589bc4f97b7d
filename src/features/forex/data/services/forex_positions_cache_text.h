#pragma once
// The text of the open-positions cache, put together from each record's kept
// text: a position is serialised again only when it changed since the last
// write, so a write with one change costs one record's text and a copy.

#include <QHash>
#include <QList>
#include <QString>

#include "features/forex/data/models/forex_position.h"

namespace qv {

class ForexPositionsCacheText {
 public:
  // The JSON array of `positions` in their order (`ForexPosition::toJson` each).
  // Keeps the texts of these positions only.
  QString textOf(const QList<ForexPosition>& positions);
  void clear() { kept_.clear(); }
  // How many records the last call serialised (the rest came from their kept text).
  qsizetype lastSerialised() const { return lastSerialised_; }

 private:
  struct Kept {
    ForexPosition position;  // as it was serialised
    QString text;
  };
  QHash<QString, Kept> kept_;
  qsizetype lastSerialised_ = 0;
};

}  // namespace qv
