/*
 * Supplies the light and dark colour sets and blends one set into another, channel by channel.
 */
#include "core/theme/app_design_tokens.h"

#include <cmath>

namespace qv {

// Rounds each channel to the nearest integer, so 0 and 255 at t = 0.5 give 128. Expects t in 0..1,
// because a channel outside 0..255 makes the QColor invalid.
QColor lerpColor(const QColor& a, const QColor& b, double t) {
  auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

AppDesignTokens AppDesignTokens::lerp(const std::optional<AppDesignTokens>& other, double t) const {
  if (!other) return *this;
  const AppDesignTokens& o = *other;
  // Filled by position in the order the fields are declared; as all are QColor, a swap would
  // compile unnoticed.
  return {lerpColor(cardBackground, o.cardBackground, t),
          lerpColor(background, o.background, t),
          lerpColor(border, o.border, t),
          lerpColor(textTertiary, o.textTertiary, t),
          lerpColor(success, o.success, t),
          lerpColor(warning, o.warning, t),
          lerpColor(accent, o.accent, t),
          lerpColor(priceUp, o.priceUp, t),
          lerpColor(priceDown, o.priceDown, t)};
}

AppDesignTokens AppDesignTokens::light() {
  return {QColor(0xFFFFFF), QColor(0xF7F8FA), QColor(0xE4E4E7), QColor(0x9CA3AF), QColor(0x12B76A),
          QColor(0xF79009), QColor(0x2F80FF), QColor(0x12B76A), QColor(0xF04438)};
}

// Only the first four colours differ from light().
AppDesignTokens AppDesignTokens::dark() {
  return {QColor(0x181C22), QColor(0x0B0D10), QColor(0x2A3038), QColor(0x71757A), QColor(0x12B76A),
          QColor(0xF79009), QColor(0x2F80FF), QColor(0x12B76A), QColor(0xF04438)};
}

}  // namespace qv
