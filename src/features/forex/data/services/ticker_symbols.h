#pragma once
// How the REST ticker's row symbols are matched to the symbols that were asked for:
// brokers write "EUR/USD", "eurusd.m" or "EURUSDM" for "EURUSD".

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// Upper-cased and trimmed, without blanks and "/", without a short suffix after
// "." or "_" (at most two characters), and cut to six letters when it is seven capitals.
QString normalizeTickerSymbol(const QString& text);
// The first of `asked` with the same normal form as `rowSymbol`; none for an empty row symbol.
std::optional<QString> matchOriginalSymbol(const QString& rowSymbol, const QStringList& asked);

}  // namespace qv
