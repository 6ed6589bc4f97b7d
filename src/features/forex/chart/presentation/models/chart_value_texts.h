#pragma once
// Texts of the chart worked out outside the painter: an open position's entry
// label, made once when the chart's inputs change rather than on every paint,
// and how many decimals a sub-pane legend gives a study value.

#include <QString>

#include "features/forex/data/models/forex_position.h"

namespace qv {

// "BUY 0.10 @ 1.08450  +$10.80": side, lots, entry price with `digits` decimals
// and, when the profit is known, the money as every screen writes it ("-$5.00").
QString positionEntryLabel(const ForexPosition& position, int digits);

// Two decimals from a magnitude of 1 up (and for 0); below it, enough for three
// significant digits, at most the symbol's `digits` plus two, so an oscillator of
// a few pips (a EURUSD MACD of 0.000123) does not read as 0.00.
int legendDecimals(double value, int digits);

}  // namespace qv
