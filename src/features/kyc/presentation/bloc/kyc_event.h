#pragma once
// What the identity verification dashboard asks of its state machine. No event
// carries data; two events of one kind are equal.

#include <variant>

namespace qv {

struct KycDashboardLoadRequested {
  bool operator==(const KycDashboardLoadRequested&) const = default;
};
struct KycLevelsLoadRequested {
  bool operator==(const KycLevelsLoadRequested&) const = default;
};
struct KycApplicationsLoadRequested {
  bool operator==(const KycApplicationsLoadRequested&) const = default;
};
// Kept for a submission through the state machine; nothing handles it yet (the
// level form submits through the repository and the dashboard reloads after it).
struct KycApplicationSubmitted {
  bool operator==(const KycApplicationSubmitted&) const = default;
};
struct KycStateReset {
  bool operator==(const KycStateReset&) const = default;
};
struct KycErrorDismissed {
  bool operator==(const KycErrorDismissed&) const = default;
};

using KycEvent = std::variant<KycDashboardLoadRequested, KycLevelsLoadRequested, KycApplicationsLoadRequested,
                              KycApplicationSubmitted, KycStateReset, KycErrorDismissed>;

}  // namespace qv
