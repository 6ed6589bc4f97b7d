#include "features/profile/presentation/utils/two_factor_qr_image.h"

#include <QBuffer>
#include <QImageReader>

namespace qv {

QImage decodeTwoFactorQr(const QString& text) {
  QString base64 = text;
  const QString prefix = QStringLiteral("data:image/png;base64,");
  if (const qsizetype at = base64.indexOf(prefix); at >= 0) base64.remove(at, prefix.size());
  if (base64.size() > kTwoFactorQrMaxBase64) return {};
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(decoded.decoded);
  buffer.open(QIODevice::ReadOnly);
  // The reader also refuses images past Qt's allocation limit; the header's
  // size is checked first so a crafted size never reaches the decoder.
  QImageReader reader(&buffer, "png");
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kTwoFactorQrMaxSide || size.height() > kTwoFactorQrMaxSide) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

}  // namespace qv
