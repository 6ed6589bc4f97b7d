#pragma once
// Decodes the two-factor QR image the server sends as base64 PNG text.

#include <QImage>
#include <QString>

namespace qv {

// Base64 texts longer than this are not decoded.
inline constexpr qsizetype kTwoFactorQrMaxBase64 = 1024 * 1024;
// Images wider or taller than this are not decoded.
inline constexpr int kTwoFactorQrMaxSide = 2048;

// The image of `text` after its first "data:image/png;base64," is removed; a
// null image when the text is too long, is not base64, or is not a PNG whose
// sides are both between 1 and kTwoFactorQrMaxSide (other formats are never read).
QImage decodeTwoFactorQr(const QString& text);

}  // namespace qv
