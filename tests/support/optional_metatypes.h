#pragma once

#include <QMetaType>
#include <optional>

// Optional numbers as data-driven test columns, declared once for every program.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)
