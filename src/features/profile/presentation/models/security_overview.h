#pragma once
// What the security page shows, worked out from the current profile and the
// profile state holder's state, without widgets.

#include <QList>
#include <QString>
#include <array>

#include "features/profile/presentation/profile_state.h"

namespace qv {

class ProfileService;

struct SecurityScoreRow {
  QString label;
  bool met = false;
  // "+30 points" / "+20 points" when met, else "+0 points".
  QString points;
  bool operator==(const SecurityScoreRow&) const = default;
};

struct SecurityRecommendation {
  enum class Kind { twoFactor, email, phone, allMet };
  Kind kind = Kind::allMet;
  QString title;
  QString description;
  // Empty: no button.
  QString button;
  bool operator==(const SecurityRecommendation&) const = default;
};

struct SecurityOverview {
  int score = 0;
  QString band;
  // "green", "amber" or "red".
  QString colorName;
  QString line;
  std::array<SecurityScoreRow, 3> breakdown;
  bool twoFactorEnabled = false;
  QString twoFactorSubtitle;
  QList<SecurityRecommendation> recommendations;

  // The score, breakdown and recommendations read the service's current
  // profile; the two-factor row reads the holder's loaded profile when there
  // is one, else the service's.
  static SecurityOverview of(const ProfileService& service, const ProfileState& state);
  bool operator==(const SecurityOverview&) const = default;
};

}  // namespace qv
