#pragma once
// Text forms of the ICO records' fields, for their toString().

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cmath>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::ico {

// The shortest text that reads back as the same double; a whole number keeps
// one decimal ("100.0"), as a float prints.
inline QString icoNumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
    return QString::number(value, 'f', 1);
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

inline QString icoOptionalText(const std::optional<QString>& value) {
  return value ? *value : QStringLiteral("null");
}

inline QString icoDateText(const QDateTime& value) {
  return QString::fromStdString(json::isoAsHeld(value));
}

}  // namespace qv::ico
