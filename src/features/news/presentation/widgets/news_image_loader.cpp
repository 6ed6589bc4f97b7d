/*
 * Fetches an article picture and decodes it in memory; a refused address, a status other than 200,
 * an exception during the fetch or undecodable bytes all end in a null image.
 */
#include "features/news/presentation/widgets/news_image_loader.h"

#include <QBuffer>
#include <QImageReader>

#include "core/network/plain_http_client.h"
#include "core/utils/browsable_address.h"

namespace qv {

NewsImageLoader::NewsImageLoader(std::shared_ptr<PlainHttpClient> http) : http_(std::move(http)) {}

QImage NewsImageLoader::decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The download cap does not bound the decoded size: 10000 x 10000 pixels at 4 bytes need about
  // 381 MB, over the limit of 64, so read() gives null.
  reader.setAllocationLimit(kDecodeLimitMb);
  return reader.read();
}

QCoro::Task<QImage> NewsImageLoader::load(QString address) const {
  const std::optional<QUrl> url = browsableAddress(address);
  if (!url) co_return QImage();
  // The client is held here: the loader may go while the picture is on its way.
  const std::shared_ptr<PlainHttpClient> http = http_;
  try {
    const PlainHttpResponse answer = co_await http->get(*url, {}, kTimeoutMs, kMaxPictureBytes);
    if (answer.status != 200) co_return QImage();
    co_return decode(answer.body);
  } catch (...) {
    co_return QImage();
  }
}

}  // namespace qv
