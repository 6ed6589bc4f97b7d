#pragma once
// The terminal of the forex page benchmarks: a session over an offline socket
// and, for the position books, account a1 holding open positions spread
// round-robin over five symbols, the socket subscribed to them and to one more
// symbol that no position holds.

#include <QNetworkAccessManager>
#include <QStringList>
#include <array>
#include <memory>

#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv::bench {

struct PositionSymbol {
  const char* symbol;
  double mid;
};

// A session over an offline socket, its REST client and a manual clock starting
// at `nowMs`.
struct ForexTerminalRig {
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  ManualClock clock;
  std::shared_ptr<ForexService> service;
  std::shared_ptr<ForexWebSocketService> socket;
  std::shared_ptr<ForexSession> session;

  explicit ForexTerminalRig(qint64 nowMs = 1'700'000'000'000LL) : clock(nowMs) {
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    service = std::make_shared<ForexService>(client, clock);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    session = std::make_shared<ForexSession>(service, socket, std::make_shared<InMemoryPreferencesStore>(), clock);
  }

  ForexTerminalServices services() { return ForexTerminalServices{session, socket, service, &clock}; }

  // Hands the socket `frames` within one frame, ends the frame, then moves past
  // the repeat window so that the next burst's quotes count as new.
  void playBurst(const QList<QString>& frames) {
    for (const QString& frame : frames) socket->handleText(frame);
    clock.advance(FrameCoalescer::kFrameMs);
    clock.advance(1000);
  }
};

struct ForexPositionsRig : ForexTerminalRig {
  // Position i is on symbols[i % 5], BUY and SELL in turn, 0.01 to 0.07 lots,
  // entered at the symbol's mid.
  ForexPositionsRig(int positions, const std::array<PositionSymbol, 5>& symbols, const char* otherSymbol,
                    qint64 nowMs = 1'700'000'000'000LL)
      : ForexTerminalRig(nowMs) {
    session->selectAccountById(QStringLiteral("a1"));
    QStringList subscribed;
    for (const PositionSymbol& s : symbols) subscribed.append(QString::fromLatin1(s.symbol));
    subscribed.append(QString::fromLatin1(otherSymbol));
    auto subscribing = socket->subscribePrices(subscribed);
    for (int i = 0; i < positions; ++i) {
      const PositionSymbol& s = symbols[std::size_t(i % 5)];
      session->applyOptimisticEntryFromOrderResult(
          Json{{"positionId", json::toStd(QStringLiteral("pos-%1").arg(i))}, {"entryPrice", s.mid}},
          QStringLiteral("a1"), 100, QStringLiteral("MARKET"), i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"),
          s.mid, 0.01 * (1 + i % 7), QString::fromLatin1(s.symbol));
    }
  }
};

}  // namespace qv::bench
