#pragma once
// What the chart's one-click trade bar shows and whether each side takes a tap.

#include <QString>
#include <optional>

namespace qv {

struct ForexOneClickBarView {
  std::optional<double> bid;
  std::optional<double> ask;
  int digits = 5;
  double lots = 0.1;
  bool disabled = false;  // the symbol is closed or trading is halted: the panels turn grey
  bool busy = false;      // a one-click order is under way
  // Why that side cannot trade now; none when it can.
  std::optional<QString> sellReason;
  std::optional<QString> buyReason;
  // The reasons are the session's words on the account (the server cannot find it,
  // or no longer lists the one chosen): the panels stay grey, and a tap says them
  // with the way out instead of doing nothing.
  bool tapSaysReason = false;

  // A panel takes taps only when its side has no reason (or one a tap says) and no
  // order runs. A grey panel without a reason still trades: the backend decides.
  bool sellEnabled() const { return (!sellReason || tapSaysReason) && !busy; }
  bool buyEnabled() const { return (!buyReason || tapSaysReason) && !busy; }
  bool sellGrey() const { return disabled || sellReason.has_value(); }
  bool buyGrey() const { return disabled || buyReason.has_value(); }
  bool operator==(const ForexOneClickBarView&) const = default;
};

}  // namespace qv
