#pragma once
// A plain implementation of the indicators, written for the tests as the
// computations are defined: every window summed afresh, every recursion as
// written, missing values as empty optionals. The engine is checked against it.

#include <QString>
#include <optional>
#include <vector>

#include "features/forex/chart/domain/indicators/chart_candle_input.h"

namespace qv::reference {

using Value = std::optional<double>;
using Series = std::vector<Value>;
using Candles = std::vector<ChartCandleInput>;

Series sma(const Series& x, int n);
Series ema(const Series& x, int n);
Series rma(const Series& x, int n);
Series wma(const Series& x, int n);
Series hma(const Series& x);
Series dema(const Series& x);
Series tema(const Series& x);
Series zlema(const Series& x);
Series kama(const Series& x);
Series linreg(const Series& x);
Series highest(const Series& x, int n);
Series lowest(const Series& x, int n);
Series stdev(const Series& x);
Series rsi(const Series& x, int n);

// The plots of a catalogue entry, in drawing order.
std::vector<Series> compute(const QString& id, const Candles& candles);

}  // namespace qv::reference
