#pragma once
// Account equity and margin level as the trade book and the profile tab show them.

#include <optional>

namespace qv {

// balance + positive bonus + positive credit + floating profit (when finite).
// A negative balance is taken as it is.
double forexEquity(double balance, std::optional<double> bonus, std::optional<double> credit, double floatingProfit);

// equity / margin x 100, in percent; none while no margin is in use, for a
// non-finite equity, or for a level above 99999.
std::optional<double> forexMarginLevel(double equity, double margin);

}  // namespace qv
