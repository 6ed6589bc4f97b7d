#include "features/forex/data/services/forex_socket_message.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/forex/data/services/forex_price_frame_reader.h"

// Frames dropped unread, and why: a server sending them is faulty or hostile.
Q_LOGGING_CATEGORY(lcForexSocket, "qv.forex.socket")

namespace qv {

namespace {

// Printable ASCII without quote or backslash stands in a JSON text as it is.
bool plainJsonText(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0x7e || u == u'"' || u == u'\\') return false;
  }
  return true;
}

// The compact JSON `{"type":...,"<listKey>":[...]}`. A command may carry 10,000
// position ids: plain ids are copied straight into the text, any other goes
// through the JSON writer, so the text is what writing the whole object gives.
QString command(const char* type, const char* listKey, const QStringList& items) {
  // Sized once and appended piece by piece: a list of thousands of ids makes no
  // temporary text per id and no regrowth.
  qsizetype length = 64;
  if (listKey) {
    for (const QString& item : items) length += item.size() + 3;
  }
  QString out;
  out.reserve(length);
  out += QLatin1String(R"({"type":")");
  out += QLatin1String(type);
  out += u'"';
  if (listKey) {
    out += QLatin1String(R"(,")");
    out += QLatin1String(listKey);
    out += QLatin1String(R"(":[)");
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (i > 0) out += u',';
      const QString& item = items.at(i);
      if (plainJsonText(item)) {
        out += u'"';
        out += item;
        out += u'"';
      } else {
        out += json::toQString(Json(json::toStd(item)).dump());
      }
    }
    out += u']';
  }
  out += u'}';
  return out;
}

ForexSocketPositions readPositions(const Json& message) {
  ForexSocketPositions out;
  const Json* data = json::find(message, "data");
  if (!data || !data->is_array()) return out;
  for (const Json& item : *data) {
    if (item.is_object()) out.positions.append(ForexPosition::fromJson(item));
  }
  return out;
}

ForexSocketBalance readBalance(const Json& message) {
  const QString accountId = json::text(json::find(message, "accountId"));
  const Json* data = json::find(message, "data");
  static const Json kEmpty = Json::object();
  return ForexSocketBalance{ForexAccountBalanceUpdate::fromJson(accountId, data && data->is_object() ? *data : kEmpty)};
}

}  // namespace

std::optional<ForexSocketMessage> decodeForexSocketMessage(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  try {
    const QString type = json::text(json::find(message, "type"));
    if (type == QLatin1String("price")) {
      return ForexSocketPrice{ForexPriceTick::fromJson(message, QStringLiteral("websocket"))};
    }
    if (type == QLatin1String("position_update")) return readPositions(message);
    if (type == QLatin1String("account_balance_update")) return readBalance(message);
    if (type == QLatin1String("order_update") || type == QLatin1String("position_opened")) {
      return ForexSocketOrderEvent{type};
    }
    if (type == QLatin1String("force_logout")) {
      return ForexSocketForceLogout{json::text(json::find(message, "reason"), QStringLiteral("disconnected"))};
    }
  } catch (...) {
    // A frame that cannot be turned into records is dropped like any malformed one.
  }
  return std::nullopt;
}

std::optional<ForexSocketMessage> decodeForexSocketLenient(std::string_view utf8) {
  // Messages over the socket cap, nested too deeply or cut off inside a text are
  // dropped unread: a megabyte-long unclosed text would otherwise be walked byte by
  // byte and copied into the parser's error message.
  if (const wire::Refusal refusal = wire::check(utf8, wire::kMaxSocketMessageBytes); refusal != wire::Refusal::none) {
    qCWarning(lcForexSocket).noquote() << "dropped a message of" << utf8.size()
                                       << "bytes unread:" << wire::refusalText(refusal);
    return std::nullopt;
  }
  if (wire::endsInsideString(utf8)) return std::nullopt;
  return decodeForexSocketMessage(json::parse(utf8));
}

std::optional<ForexSocketMessage> decodeForexSocketUtf8(std::string_view utf8) {
  ForexPriceFrameRead read = readForexPriceFrame(utf8);
  switch (read.outcome) {
    case ForexPriceFrameRead::Outcome::tick:
      return ForexSocketPrice{std::move(read.tick)};
    case ForexPriceFrameRead::Outcome::refused:
      if (utf8.size() > wire::kMaxSocketMessageBytes) {
        qCWarning(lcForexSocket).noquote()
            << "dropped a message of" << utf8.size() << "bytes unread:" << wire::refusalText(wire::Refusal::tooLarge);
      }
      return std::nullopt;
    case ForexPriceFrameRead::Outcome::lenient:
      break;
  }
  return decodeForexSocketLenient(utf8);
}

std::optional<ForexSocketMessage> decodeForexSocketText(const QString& text) {
  // Every character takes at least one byte: a text this long is over the cap
  // however it encodes, and is refused before it is copied.
  if (size_t(text.size()) > wire::kMaxSocketMessageBytes) {
    qCWarning(lcForexSocket).noquote() << "dropped a message of" << text.size()
                                       << "characters unread:" << wire::refusalText(wire::Refusal::tooLarge);
    return std::nullopt;
  }
  // Small frames are encoded into one buffer kept per thread: no allocation per tick.
  constexpr qsizetype kKeptBufferBytes = 64 * 1024;
  thread_local QByteArray kept(kKeptBufferBytes, Qt::Uninitialized);
  QStringEncoder encoder(QStringConverter::Utf8);
  const qsizetype needed = encoder.requiredSpace(text.size());
  QByteArray large;
  char* start = kept.data();
  if (needed > kept.size()) {
    large.resize(needed);
    start = large.data();
  }
  const char* end = encoder.appendToBuffer(start, text);
  return decodeForexSocketUtf8(std::string_view(start, size_t(end - start)));
}

std::optional<ForexSocketMessage> decodeForexSocketBinary(const QByteArray& bytes) {
  if (static_cast<size_t>(bytes.size()) > wire::kMaxSocketMessageBytes) return std::nullopt;
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString checked = utf8(bytes);
  if (utf8.hasError()) return std::nullopt;
  return decodeForexSocketUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString forexSubscribeCommand(const QStringList& symbols) {
  return command("subscribe", "symbols", symbols);
}
QString forexUnsubscribeCommand(const QStringList& symbols) {
  return command("unsubscribe", "symbols", symbols);
}
QString forexSubscribePositionsCommand(const QStringList& positionIds) {
  return command("subscribe_positions", "positionIds", positionIds);
}
QString forexSubscribeAccountsCommand(const QStringList& accountIds) {
  return command("subscribe_accounts", "accountIds", accountIds);
}
QString forexPingCommand() {
  return command("ping", nullptr, {});
}

}  // namespace qv
