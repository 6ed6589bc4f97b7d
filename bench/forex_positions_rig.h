#pragma once
// The terminal of the forex page benchmarks: a session over an offline socket
// and, for the position books, account a1 holding open positions spread
// round-robin over five symbols, the socket subscribed to them and to one more
// symbol that no position holds.

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <memory>

#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/storage/file_preferences_store.h"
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

// Where the session keeps its preferences and caches: in memory, or in a
// preferences file in a folder of its own, as the application does.
enum class PreferencesKind { memory, file };

// A session over an offline socket, its REST client and a manual clock starting
// at `nowMs`.
struct ForexTerminalRig {
  QTemporaryDir folder;
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  ManualClock clock;
  std::shared_ptr<ForexService> service;
  std::shared_ptr<ForexWebSocketService> socket;
  std::shared_ptr<ForexSession> session;

  explicit ForexTerminalRig(qint64 nowMs = 1'700'000'000'000LL, PreferencesKind prefs = PreferencesKind::memory)
      : clock(nowMs) {
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    service = std::make_shared<ForexService>(client, clock);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    std::shared_ptr<PreferencesStore> store;
    if (prefs == PreferencesKind::file) {
      store = std::make_shared<FilePreferencesStore>(folder.filePath(QStringLiteral("preferences.json")));
    } else {
      store = std::make_shared<InMemoryPreferencesStore>();
    }
    session = std::make_shared<ForexSession>(service, socket, store, clock);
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

// How a rig's positions arrive: one fill each, or all in one pushed list (the
// session listening to the socket), which keeps large books quick to set up.
enum class PositionsLoad { fills, pushedList };

struct ForexPositionsRig : ForexTerminalRig {
  // Position i is on symbols[i % 5], BUY and SELL in turn, 0.01 to 0.07 lots,
  // entered at the symbol's mid.
  ForexPositionsRig(int positions, const std::array<PositionSymbol, 5>& symbols, const char* otherSymbol,
                    qint64 nowMs = 1'700'000'000'000LL, PositionsLoad load = PositionsLoad::fills,
                    PreferencesKind prefs = PreferencesKind::memory)
      : ForexTerminalRig(nowMs, prefs) {
    session->selectAccountById(QStringLiteral("a1"));
    QStringList subscribed;
    for (const PositionSymbol& s : symbols) subscribed.append(QString::fromLatin1(s.symbol));
    subscribed.append(QString::fromLatin1(otherSymbol));
    auto subscribing = socket->subscribePrices(subscribed);
    if (load == PositionsLoad::pushedList) {
      auto started = session->initialize();
      QList<ForexPosition> list;
      list.reserve(positions);
      for (int i = 0; i < positions; ++i) list.append(position(i, symbols[std::size_t(i % 5)]));
      emit socket->positionsStream(list);
      clock.advance(2'000);  // the cache write of the load belongs to the set-up
      return;
    }
    for (int i = 0; i < positions; ++i) {
      const PositionSymbol& s = symbols[std::size_t(i % 5)];
      session->applyOptimisticEntryFromOrderResult(
          Json{{"positionId", json::toStd(QStringLiteral("pos-%1").arg(i))}, {"entryPrice", s.mid}},
          QStringLiteral("a1"), 100, QStringLiteral("MARKET"), i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"),
          s.mid, 0.01 * (1 + i % 7), QString::fromLatin1(s.symbol));
    }
  }

  // Position i as a fill would enter it.
  ForexPosition position(int i, const PositionSymbol& s) const {
    ForexPosition p;
    p.id = QStringLiteral("pos-%1").arg(i);
    p.accountId = QStringLiteral("a1");
    p.symbol = QString::fromLatin1(s.symbol);
    p.side = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
    p.lots = 0.01 * (1 + i % 7);
    p.entryPrice = s.mid;
    p.currentPrice = s.mid;
    p.profit = 0.0;
    p.openedAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    p.leverage = 100;
    return p;
  }
};

}  // namespace qv::bench
