/*
 * Converts messages to newline-ended lines and back, taking at most one line from the device per
 * call. The `broken` flag is only ever set here, so the caller clears it beforehand.
 */
#include "core/widgets/browser_channel.h"

#include <QJsonDocument>

namespace qv::browserChannel {

QByteArray encode(const QJsonObject& message) {
  // JSON escapes line breaks inside strings, so the added newline is the only one in the line.
  return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> decode(const QByteArray& line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  QJsonObject message = document.object();
  if (!message.value(QStringLiteral("type")).isString()) return std::nullopt;
  return message;
}

std::optional<QJsonObject> readMessage(QIODevice& device, bool& broken) {
  if (!device.canReadLine()) {
    // A line that never ends is as broken as one that is too long.
    if (device.bytesAvailable() > kMaxLineBytes) broken = true;
    return std::nullopt;
  }
  // One byte more than the limit makes room for the newline; a longer line comes back without it
  // and is caught below.
  const QByteArray line = device.readLine(kMaxLineBytes + 1);
  if (!line.endsWith('\n')) {
    broken = true;
    return std::nullopt;
  }
  std::optional<QJsonObject> message = decode(line.trimmed());
  if (!message) broken = true;
  return message;
}

}  // namespace qv::browserChannel
