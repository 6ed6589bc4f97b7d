#pragma once
// The messages of the forex price and position socket: decoding what the server
// pushes and encoding what the client sends. Decoding never throws; a frame that is
// not strict UTF-8, not a JSON object, or of an unknown type gives none.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <variant>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"

namespace qv {

struct ForexSocketPrice {
  ForexPriceTick tick;  // source "websocket" unless the message names one
};
struct ForexSocketPositions {
  QList<ForexPosition> positions;
};
struct ForexSocketBalance {
  ForexAccountBalanceUpdate update;
};
// "order_update" or "position_opened".
struct ForexSocketOrderEvent {
  QString type;
};
struct ForexSocketForceLogout {
  QString reason;
};

using ForexSocketMessage = std::variant<ForexSocketPrice, ForexSocketPositions, ForexSocketBalance,
                                        ForexSocketOrderEvent, ForexSocketForceLogout>;

std::optional<ForexSocketMessage> decodeForexSocketMessage(const Json& message);
// A frame's UTF-8 bytes: price frames through the fast reader, every other frame
// through the lenient one. Gives exactly what decodeForexSocketLenient gives.
std::optional<ForexSocketMessage> decodeForexSocketUtf8(std::string_view utf8);
// The lenient reader alone (nlohmann), for every frame.
std::optional<ForexSocketMessage> decodeForexSocketLenient(std::string_view utf8);
std::optional<ForexSocketMessage> decodeForexSocketText(const QString& text);
// Binary frames carry the same JSON; invalid UTF-8 drops the frame.
std::optional<ForexSocketMessage> decodeForexSocketBinary(const QByteArray& bytes);

// Outgoing commands, one JSON object per text frame.
QString forexSubscribeCommand(const QStringList& symbols);
QString forexUnsubscribeCommand(const QStringList& symbols);
QString forexSubscribePositionsCommand(const QStringList& positionIds);
QString forexSubscribeAccountsCommand(const QStringList& accountIds);
QString forexPingCommand();

}  // namespace qv
