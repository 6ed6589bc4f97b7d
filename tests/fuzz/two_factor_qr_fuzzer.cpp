// Feeds arbitrary bytes to the two-factor QR decoder twice: as the QR text the
// server sends, and base64-encoded, so the PNG reader itself sees them. The
// decoder must return an image or a null one, never crash or allocate past its limits.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "features/profile/presentation/utils/two_factor_qr_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QImage asText = qv::decodeTwoFactorQr(QString::fromLatin1(bytes));
  const QImage asPng = qv::decodeTwoFactorQr(QString::fromLatin1(bytes.toBase64()));
  for (const QImage& image : {asText, asPng}) {
    if (!image.isNull() && (image.width() > qv::kTwoFactorQrMaxSide || image.height() > qv::kTwoFactorQrMaxSide))
      std::abort();
  }
  return 0;
}
