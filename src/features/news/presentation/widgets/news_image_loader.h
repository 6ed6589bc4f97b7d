#pragma once
// Article pictures from outside addresses: only http and https, through the plain
// client (its own connection, no session headers or cookies), at most
// kMaxPictureBytes, decoded under an allocation limit. Anything refused or
// failing gives a null image, which the card shows as a broken picture.

#include <QCoro/QCoroTask>
#include <QImage>
#include <memory>

namespace qv {

class PlainHttpClient;

class NewsImageLoader {
 public:
  static constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
  static constexpr int kDecodeLimitMb = 64;
  static constexpr qint64 kTimeoutMs = 15'000;

  explicit NewsImageLoader(std::shared_ptr<PlainHttpClient> http);

  QCoro::Task<QImage> load(QString address) const;
  // Decodes picture bytes under the allocation limit; null when they do not decode.
  static QImage decode(const QByteArray& bytes);

 private:
  std::shared_ptr<PlainHttpClient> http_;
};

}  // namespace qv
