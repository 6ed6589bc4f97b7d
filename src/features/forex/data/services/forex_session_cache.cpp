// The session's caches in the preferences store: the last prices, accounts and
// open positions, shown at start before the backend answers.
#include <algorithm>

#include "core/storage/preferences_store.h"
#include "features/forex/data/services/forex_positions_cache_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

// Written in the background: the store flushes every write to the disk, which a
// busy disk holds for a good part of a second, and these come with every price
// interval and every accounts answer. What they lose at worst is refetched at start.
template <class T>
void writeArray(PreferencesStore& prefs, const QString& key, const QList<T>& items) {
  Json array = Json::array();
  for (const T& item : items) array.push_back(item.toJson());
  prefs.setStringInBackground(key, json::toQString(array.dump()));
}

// The JSON objects of a stored array; none when the text is missing or empty, or
// not a JSON array.
std::optional<QList<Json>> objectsOf(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  const Json parsed = json::parse(json::toStd(*text));
  if (!parsed.is_array()) return std::nullopt;
  QList<Json> out;
  for (const Json& item : parsed) {
    if (item.is_object()) out.append(item);
  }
  return out;
}

std::optional<QList<Json>> storedObjects(const PreferencesStore& prefs, const QString& key) {
  return objectsOf(prefs.getString(key));
}

}  // namespace

void ForexSession::onPriceTick() {
  // The prices are written at most once per interval: a tick after a quiet
  // interval at once, the ticks within one together once it has ended. While
  // that write waits, a tick costs these two tests.
  if (pricesCacheDirty_ && cacheWriteTimer_->isActive()) return;
  pricesCacheDirty_ = true;
  const qint64 now = clock_.nowMs();
  const qint64 since = now - lastPricesPersistMs_;
  // Less than nothing when the wall clock was set back: written now, not held back.
  if (since > kPricesPersistIntervalMs || since < 0) {
    lastPricesPersistMs_ = now;
    persistPricesCache();
    return;
  }
  // Asked again each time the caches' timer fires, a second after it starts (as
  // for the positions, so their writes stay a second apart).
  if (!cacheWriteTimer_->isActive()) cacheWriteTimer_->start(kPositionsCacheWriteMs, true);
}

void ForexSession::persistPricesCache() {
  pricesCacheDirty_ = false;
  const QList<ForexPriceTick> ticks = socket_->latestPricesInArrivalOrder(kMaxCachedPrices);
  if (ticks.isEmpty()) return;  // the previous value stays
  writeArray(*prefs_, kCachedPricesKey, ticks);
}

void ForexSession::persistAccountsCache() {
  writeArray(*prefs_, kCachedAccountsKey, accounts_);
}

QList<ForexPosition> ForexSession::confirmedPositions() const {
  // A temporary row is not kept for the next start, which would show it as a
  // position the backend never answered for, nor a level shown before its answer,
  // which would show as the position's own. The held list itself, shared, when it
  // holds neither.
  const bool temporary = std::any_of(openPositions_.cbegin(), openPositions_.cend(), isTemporaryPosition);
  if (!temporary && unconfirmedLevels_.isEmpty()) return openPositions_;
  QList<ForexPosition> confirmed = openPositions_;
  if (temporary) confirmed.removeIf(isTemporaryPosition);
  if (unconfirmedLevels_.isEmpty()) return confirmed;
  for (ForexPosition& p : confirmed) {
    const auto levels = unconfirmedLevels_.constFind(p.id);
    if (levels == unconfirmedLevels_.cend()) continue;
    p.stopLossPrice = levels->stopLoss;
    p.takeProfitPrice = levels->takeProfit;
  }
  return confirmed;
}

void ForexSession::persistPositionsCache() {
  // This write holds the newest list: every change waiting for its write is in it.
  positionsCacheDirty_ = false;
  cacheWriteTimer_->stop();
  // In a file of its own, the list is handed over shared and written on a worker.
  if (positionsCacheText_->usesFile()) {
    positionsCacheText_->writeLater(confirmedPositions());
    return;
  }
  // Only the positions that changed since the last write are serialised again.
  prefs_->setString(kCachedPositionsKey, positionsCacheText_->textOf(confirmedPositions()));
}

void ForexSession::schedulePositionsCacheWrite() {
  // Any number of changes within a second cost one write, a second after the first,
  // with the last state; a normal exit writes what is pending at once.
  positionsCacheDirty_ = true;
  if (!cacheWriteTimer_->isActive()) cacheWriteTimer_->start(kPositionsCacheWriteMs, true);
}

void ForexSession::flushCacheWrites() {
  if (positionsCacheDirty_) {
    positionsCacheDirty_ = false;
    // After any write still under way, so the newest list is the one left.
    if (positionsCacheText_->usesFile()) {
      positionsCacheText_->writeNow(confirmedPositions());
    } else {
      persistPositionsCache();
    }
  } else {
    positionsCacheText_->finishWrites();
  }
  // The prices of the last seconds too, which wait for the end of their interval.
  if (pricesCacheDirty_) persistPricesCache();
  prefs_->finishWrites();  // the program may end next
}

void ForexSession::hydrateCachedState() {
  // Three independent blocks: one that cannot be read leaves the others alone.
  try {
    if (const auto objects = storedObjects(*prefs_, kCachedPricesKey)) {
      QList<ForexPriceTick> ticks;
      for (const Json& o : *objects) ticks.append(ForexPriceTick::fromJson(o, QStringLiteral("cache")));
      socket_->seedCachedPrices(ticks);
    }
  } catch (...) {
  }

  try {
    if (accounts_.isEmpty()) {
      if (const auto objects = storedObjects(*prefs_, kCachedAccountsKey)) {
        QList<ForexAccount> restored;
        for (const Json& o : *objects) {
          ForexAccount a = ForexAccount::fromJson(o);
          if (!a.id.isEmpty()) restored.append(a);
        }
        restored = sortLiveFirst(restored);
        if (!restored.isEmpty()) {
          accounts_ = restored;
          // Set directly: no subscription, no saved id and no refresh until initialize asks.
          activeAccount_ = pickPreferredAccount(accounts_);
          activeProvisional_ = activeAccount_ && !isSavedChoice(*activeAccount_);
          emit accountsStream(accounts_);
          emit activeAccountStream(activeAccount_);
          if (!activeAccount_) markSavedChoiceRemoved();
        }
      }
    }
  } catch (...) {
  }

  try {
    if (openPositions_.isEmpty()) {
      // A cache kept in the preferences before it had a file of its own is read
      // once, then leaves the preferences for the file.
      std::optional<QString> text;
      bool fromPreferences = false;
      if (positionsCacheText_->usesFile()) {
        text = positionsCacheText_->readFile();
        if (prefs_->containsKey(kCachedPositionsKey)) {
          if (!text) {
            text = prefs_->getString(kCachedPositionsKey);
            fromPreferences = true;
          }
          prefs_->remove(kCachedPositionsKey);
        }
      } else {
        text = prefs_->getString(kCachedPositionsKey);
      }
      if (const auto objects = objectsOf(text)) {
        QList<ForexPosition> restored;
        for (const Json& o : *objects) {
          ForexPosition p = ForexPosition::fromJson(o);
          if (p.id.isEmpty() || p.status.toUpper() != u"OPEN" || !belongsToActiveAccount(p)) continue;
          // One an earlier version kept before the backend answered for it.
          if (isTemporaryPosition(p)) continue;
          // With the saved choice gone there is no account to show them under.
          if (removedAccount_) continue;
          restored.append(p);
        }
        if (!restored.isEmpty()) {
          setOpenPositions(restored);
          // The restored account's own, shown until its first read replaces them.
          if (activeAccount_) ticketsAccountId_ = activeAccount_->id;
          publishTickets(fromPreferences);  // restoring does not rewrite the cache, unless it moves
        }
      }
    }
  } catch (...) {
  }
}

}  // namespace qv
