#pragma once
// Offer and trade objects as the backend sends them, for the P2P tests.

#include <QMetaType>

#include "core/json/json_reader.h"

namespace qv::test {

// `base` with `key` set to `value`, or without `key`.
inline Json with(Json base, const char* key, Json value) {
  base[key] = std::move(value);
  return base;
}

inline Json without(Json base, const char* key) {
  base.erase(key);
  return base;
}

inline Json p2pPaymentMethodJson(const char* id, const char* name = "Bank transfer") {
  return Json{{"id", id}, {"name", name}, {"type", "BANK"}, {"currency", "USD"}, {"isEnabled", true}};
}

inline Json p2pUserJson(const char* id) {
  return Json{{"id", id}, {"firstName", "Ada"}, {"emailVerified", true}};
}

// An offer with every required key and no optional one.
inline Json p2pOfferJson(const char* id = "o1") {
  return Json{{"id", id},
              {"userId", "u1"},
              {"type", "SELL"},
              {"currency", "BTC"},
              {"walletType", "SPOT"},
              {"amountConfig", Json{{"total", 2.5}, {"min", 0.1}}},
              {"priceConfig", Json{{"model", "FIXED"}, {"value", 100}, {"finalPrice", 100}}},
              {"tradeSettings", Json{{"autoCancel", 15}, {"kycRequired", true}, {"visibility", "PRIVATE"}}},
              {"status", "ACTIVE"},
              {"views", 7},
              {"createdAt", "2024-03-01T10:00:00Z"},
              {"updatedAt", "2024-03-02T10:00:00.500Z"}};
}

// A trade with every required key and no optional one.
inline Json p2pTradeJson(const char* id = "t1") {
  return Json{{"id", id},
              {"offerId", "o1"},
              {"buyerUserId", "u2"},
              {"sellerUserId", "u1"},
              {"currency", "BTC"},
              {"amount", 0.5},
              {"price", 100},
              {"total", 50},
              {"status", "PENDING"},
              {"tradeType", "BUY"},
              {"createdAt", "2024-03-01T10:00:00Z"},
              {"updatedAt", "2024-03-01T11:00:00Z"}};
}

inline Json p2pMessageJson(const char* id = "m1") {
  return Json{{"id", id},          {"tradeId", "t1"}, {"userId", "u2"},
              {"message", "paid"}, {"type", "TEXT"},  {"createdAt", "2024-03-01T10:05:00Z"}};
}

}  // namespace qv::test

Q_DECLARE_METATYPE(qv::Json)
