#include "features/profile/presentation/utils/two_factor_qr_image.h"

#include <QBuffer>
#include <QImageReader>

namespace qv {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Both sides present and within the cap; Qt calls a size with a zero side valid.
bool withinQrCap(const QSize& size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= kTwoFactorQrMaxSide &&
         size.height() <= kTwoFactorQrMaxSide;
}

}  // namespace

QImage decodeTwoFactorQr(const QString& text) {
  QString base64 = text;
  const QString prefix = QStringLiteral("data:image/png;base64,");
  if (const qsizetype at = base64.indexOf(prefix); at >= 0) base64.remove(at, prefix.size());
  if (base64.size() > kTwoFactorQrMaxBase64) return {};
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Only PNG: other formats (GIF) report one size in their header and decode at another.
  if (!decoded || !decoded.decoded.startsWith(kPngSignature)) return {};
  QBuffer buffer;
  buffer.setData(decoded.decoded);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);  // the PNG reader or none, whatever the bytes say
  reader.setAllocationLimit(kTwoFactorQrMaxSide * kTwoFactorQrMaxSide * 4 / (1024 * 1024));
  // The header's size is checked before decoding, so a crafted size never reaches the decoder.
  if (!withinQrCap(reader.size())) return {};
  QImage image;
  if (!reader.read(&image) || !withinQrCap(image.size())) return {};
  return image;
}

}  // namespace qv
