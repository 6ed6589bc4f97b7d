#pragma once
// The nine named design colours that travel inside each theme.

#include <QColor>
#include <optional>

namespace qv {

struct AppDesignTokens {
  QColor cardBackground;  // fill of cards and panels
  QColor background;      // muted fill of bands, input boxes, page areas
  QColor border;          // hairlines, card and field borders, dividers
  QColor textTertiary;    // third-level text, inactive icons
  QColor success;
  QColor warning;    // warnings, demo tags, maintenance
  QColor accent;     // highlights (the primary colour)
  QColor priceUp;    // rising prices, profit, buy
  QColor priceDown;  // falling prices, loss, sell

  bool operator==(const AppDesignTokens&) const = default;

  // Each colour moved linearly towards `other` by `t`; without another instance
  // the colours stay as they are.
  AppDesignTokens lerp(const std::optional<AppDesignTokens>& other, double t) const;

  static AppDesignTokens light();
  static AppDesignTokens dark();
};

// Linear interpolation of two colours, alpha included.
QColor lerpColor(const QColor& a, const QColor& b, double t);

}  // namespace qv
