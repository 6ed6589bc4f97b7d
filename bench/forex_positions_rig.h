#pragma once
// The terminal of the forex page benchmarks: a session over an offline socket
// and, for the position books, account a1 holding open positions spread
// round-robin over five symbols, the socket subscribed to them and to one more
// symbol that no position holds. The backend is never reached: a book that must
// show its account's rows starts from the session's cache of them, as a client
// started without a connection does.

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
  std::shared_ptr<PreferencesStore> prefs;
  std::shared_ptr<ForexSession> session;

  explicit ForexTerminalRig(qint64 nowMs = 1'700'000'000'000LL, PreferencesKind kind = PreferencesKind::memory)
      : clock(nowMs) {
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    service = std::make_shared<ForexService>(client, clock);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    if (kind == PreferencesKind::file) {
      prefs = std::make_shared<FilePreferencesStore>(folder.filePath(QStringLiteral("preferences.json")));
    } else {
      prefs = std::make_shared<InMemoryPreferencesStore>();
    }
    session = std::make_shared<ForexSession>(service, socket, prefs, clock);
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

// How a rig's positions arrive: one fill each, or all restored from the
// session's cache at its start as the account's own (the account's tickets then
// count as read, so its books show them), which keeps large books quick to set up.
enum class PositionsLoad { fills, cached };

struct ForexPositionsRig : ForexTerminalRig {
  // Position i is on symbols[i % 5], BUY and SELL in turn, 0.01 to 0.07 lots,
  // entered at the symbol's mid.
  ForexPositionsRig(int positions, const std::array<PositionSymbol, 5>& symbols, const char* otherSymbol,
                    qint64 nowMs = 1'700'000'000'000LL, PositionsLoad load = PositionsLoad::fills,
                    PreferencesKind kind = PreferencesKind::memory)
      : ForexTerminalRig(nowMs, kind) {
    session->selectAccountById(QStringLiteral("a1"));
    QStringList subscribed;
    for (const PositionSymbol& s : symbols) subscribed.append(QString::fromLatin1(s.symbol));
    subscribed.append(QString::fromLatin1(otherSymbol));
    auto subscribing = socket->subscribePrices(subscribed);
    if (load == PositionsLoad::cached) {
      const ForexAccount account = this->account();
      prefs->setString(ForexSession::kCachedAccountsKey, json::toQString(Json::array({account.toJson()}).dump()));
      Json cached = Json::array();
      for (int i = 0; i < positions; ++i) cached.push_back(position(i, symbols[std::size_t(i % 5)]).toJson());
      prefs->setString(ForexSession::kCachedPositionsKey, json::toQString(cached.dump()));
      auto started = session->initialize();
      clock.advance(2'000);  // any cache write of the start belongs to the set-up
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

  // Account a1 as the accounts list gives it.
  static ForexAccount account() {
    ForexAccount a;
    a.id = QStringLiteral("a1");
    a.accountId = QStringLiteral("A-1");
    a.type = QStringLiteral("LIVE");
    a.status = QStringLiteral("ACTIVE");
    a.balance = 100'000;
    a.currency = QStringLiteral("USD");
    return a;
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
