/*
 * Keeps payment methods, offers and the trades list in the preferences store and reads them back.
 * The caching methods go through writeWithStamp(), the reading ones through readEntry(), and both
 * run inside asCacheStep() with the operation's own message prefix. The public methods are
 * coroutines in form only, since none of them waits.
 */
#include "features/p2p/data/datasources/p2p_local_data_source.h"

#include <stdexcept>

#include "core/storage/cache_step.h"
#include "core/storage/json_entries.h"
#include "core/storage/preferences_store.h"
#include "core/time/clock.h"

namespace qv::p2p {

namespace {

constexpr const char* kCachePaymentMethodsFailed = "Failed to cache payment methods: ";
constexpr const char* kReadPaymentMethodsFailed = "Failed to get cached payment methods: ";
constexpr const char* kCacheOffersFailed = "Failed to cache offers: ";
constexpr const char* kReadOffersFailed = "Failed to get cached offers: ";
constexpr const char* kCacheTradesFailed = "Failed to cache trades list: ";
constexpr const char* kReadTradesFailed = "Failed to get cached trades list: ";
constexpr const char* kStampFailed = "Failed to set cache timestamp: ";

}  // namespace

// The store works at once: each operation is done before its task is first awaited.

P2PLocalDataSourceImpl::P2PLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store)
    : P2PLocalDataSourceImpl(std::move(store), Clock::system()) {}

// The clock is held by reference and must outlive this object.
P2PLocalDataSourceImpl::P2PLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store, const Clock& clock)
    : store_(std::move(store)), clock_(clock) {}

void P2PLocalDataSourceImpl::stamp(const QString& entryKey, const QDateTime& time) {
  asCacheStep(kStampFailed, [&] {
    const QString stampKey = kP2PTimestampKeyPrefix + entryKey;
    // setInt() reports failure by returning false; the throw turns that into an error that
    // asCacheStep() can handle like the others.
    if (!store_->setInt(stampKey, time.toMSecsSinceEpoch()))
      throw std::runtime_error("the preferences store could not save \"" + stampKey.toStdString() + "\"");
  });
}

// The entry goes first and the stamp second, so a failed write leaves no new stamp for data that
// was not saved.
void P2PLocalDataSourceImpl::writeWithStamp(const char* prefix, const QString& key, const Json& value) {
  asCacheStep(prefix, [&] {
    jsonEntry::write(*store_, key, value);
    stamp(key, clock_.now());
  });
}

std::optional<Json> P2PLocalDataSourceImpl::readEntry(const char* prefix, const QString& key, bool list) const {
  return asCacheStep(
      prefix, [&] { return jsonEntry::read(*store_, key, list ? jsonEntry::Shape::array : jsonEntry::Shape::object); });
}

QCoro::Task<void> P2PLocalDataSourceImpl::cachePaymentMethods(Json methods) {
  writeWithStamp(kCachePaymentMethodsFailed, kP2PPaymentMethodsKey, methods);
  co_return;
}

QCoro::Task<std::optional<Json>> P2PLocalDataSourceImpl::getCachedPaymentMethods() {
  co_return readEntry(kReadPaymentMethodsFailed, kP2PPaymentMethodsKey, true);
}

QCoro::Task<void> P2PLocalDataSourceImpl::cacheOffers(QString key, Json offers) {
  // The full key is used for the entry and its stamp: key "x" gives "p2p_offers_x" and
  // "p2p_timestamp_p2p_offers_x".
  writeWithStamp(kCacheOffersFailed, kP2POffersKeyPrefix + key, offers);
  co_return;
}

QCoro::Task<std::optional<Json>> P2PLocalDataSourceImpl::getCachedOffers(QString key) {
  co_return readEntry(kReadOffersFailed, kP2POffersKeyPrefix + key, true);
}

QCoro::Task<void> P2PLocalDataSourceImpl::cacheTradesList(Json trades) {
  writeWithStamp(kCacheTradesFailed, kP2PTradesListKey, trades);
  co_return;
}

QCoro::Task<std::optional<Json>> P2PLocalDataSourceImpl::getCachedTradesList() {
  // Unlike the other two entries, the trades list is read back as an object, so a bare array under
  // this key counts as a failure.
  co_return readEntry(kReadTradesFailed, kP2PTradesListKey, false);
}

QCoro::Task<void> P2PLocalDataSourceImpl::setCacheTimestamp(QString entryKey, QDateTime time) {
  // No prefix but the stamp's is added, so offers need their full entry key here.
  stamp(entryKey, time);
  co_return;
}

}  // namespace qv::p2p
