#pragma once
// Colours a widget sets on itself (a palette, a style sheet) rather than reads
// when it paints must be set again when the theme changes.

#include <functional>

class QObject;

namespace qv {

// Runs `restyle` now and after every theme change while `context` lives.
void followTheme(QObject* context, std::function<void()> restyle);

}  // namespace qv
