#pragma once
// Copies of P2P answers in the preferences store, as compact JSON text, each
// write followed by its stamp "p2p_timestamp_" + the entry's key (milliseconds
// since the epoch). Nothing expires here; sign-out removes them.
//
// Every failure, of the store or of reading the JSON back (an object where a list
// is kept, say), is a CacheException: the operation's prefix and the error's text.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {
class Clock;
class PreferencesStore;
}  // namespace qv

namespace qv::p2p {

inline const QString kP2PPaymentMethodsKey = QStringLiteral("p2p_payment_methods");
inline const QString kP2POffersKeyPrefix = QStringLiteral("p2p_offers_");
inline const QString kP2PTradesListKey = QStringLiteral("trades_list");
inline const QString kP2PTimestampKeyPrefix = QStringLiteral("p2p_timestamp_");

class P2PLocalDataSource {
 public:
  virtual ~P2PLocalDataSource() = default;
  virtual QCoro::Task<void> cachePaymentMethods(Json methods) = 0;
  // None when nothing is kept.
  virtual QCoro::Task<std::optional<Json>> getCachedPaymentMethods() = 0;
  virtual QCoro::Task<void> cacheOffers(QString key, Json offers) = 0;
  virtual QCoro::Task<std::optional<Json>> getCachedOffers(QString key) = 0;
  virtual QCoro::Task<void> cacheTradesList(Json trades) = 0;
  virtual QCoro::Task<std::optional<Json>> getCachedTradesList() = 0;
  // Writes "p2p_timestamp_" + `entryKey` as `time` in milliseconds since the epoch.
  virtual QCoro::Task<void> setCacheTimestamp(QString entryKey, QDateTime time) = 0;
};

// Stamps with `clock`'s time at the write.
class P2PLocalDataSourceImpl : public P2PLocalDataSource {
 public:
  explicit P2PLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store);
  P2PLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store, const Clock& clock);

  QCoro::Task<void> cachePaymentMethods(Json methods) override;
  QCoro::Task<std::optional<Json>> getCachedPaymentMethods() override;
  QCoro::Task<void> cacheOffers(QString key, Json offers) override;
  QCoro::Task<std::optional<Json>> getCachedOffers(QString key) override;
  QCoro::Task<void> cacheTradesList(Json trades) override;
  QCoro::Task<std::optional<Json>> getCachedTradesList() override;
  QCoro::Task<void> setCacheTimestamp(QString entryKey, QDateTime time) override;

 private:
  void writeWithStamp(const char* prefix, const QString& key, const Json& value);
  void stamp(const QString& entryKey, const QDateTime& time);
  std::optional<Json> readEntry(const char* prefix, const QString& key, bool list) const;

  std::shared_ptr<PreferencesStore> store_;
  const Clock& clock_;
};

}  // namespace qv::p2p
