// Feeds arbitrary bytes to the web view's reading of its browser program's messages:
// the lines are read one by one as the view reads its socket (whole lines only,
// the line limit, a broken line ending the conversation), each decoded message
// read for its type and address as the view reads a navigation.

#include <QBuffer>
#include <QByteArray>
#include <QJsonObject>
#include <QUrl>
#include <cstdint>

#include "core/widgets/browser_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  bool broken = false;
  while (!broken) {
    const std::optional<QJsonObject> message = qv::browserChannel::readMessage(device, broken);
    if (!message) break;
    (void)message->value(QStringLiteral("type")).toString();
    (void)QUrl(message->value(QStringLiteral("url")).toString());
    (void)message->value(QStringLiteral("id")).toInteger();
    // What it decodes it can encode again: the view answers on the same channel.
    (void)qv::browserChannel::encode(*message);
  }
  return 0;
}
