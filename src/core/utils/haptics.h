#pragma once
// Haptic feedback where the platform has one. Desktop platforms have none, so
// the calls do nothing; screens still make them where a touch device would
// answer a selection, and a platform layer can fill them in later.

namespace qv {

class Haptics {
 public:
  // A light tick when the user changes a selection (a side, an order type).
  static void selectionClick() {}
  // A light tap when the user toggles something small (a bookmark).
  static void lightImpact() {}
};

}  // namespace qv
