#pragma once
// Store records as the backend sends them, shared by the store tests.

#include <QMetaType>
#include <string>

#include "core/json/json_reader.h"

namespace qv::test {

// Compact JSON text, for comparing JSON values with readable failures.
inline QString dumped(const Json& value) {
  return QString::fromStdString(value.dump());
}

// A product object with every key; `id` names it, the rest derives from it.
inline Json storeProduct(const std::string& id, double price = 10, const std::string& walletType = "SPOT") {
  return Json{{"id", id},
              {"name", "Product " + id},
              {"slug", "product-" + id},
              {"description", "About " + id},
              {"shortDescription", "Short " + id},
              {"type", "PHYSICAL"},
              {"price", price},
              {"currency", "USD"},
              {"walletType", walletType},
              {"inventoryQuantity", 5},
              {"status", true},
              {"image", nullptr},
              {"categoryId", "c1"},
              {"category", Json{{"id", "c1"}, {"name", "Coins"}, {"slug", "coins"}}},
              {"rating", 4.5},
              {"reviewsCount", 2},
              {"createdAt", "2024-03-01T10:00:00.000Z"},
              {"updatedAt", nullptr}};
}

inline Json storeProductWith(const std::string& id, const char* key, Json value) {
  Json product = storeProduct(id);
  product[key] = std::move(value);
  return product;
}

inline Json storeProductWithout(const std::string& id, const char* key) {
  Json product = storeProduct(id);
  product.erase(key);
  return product;
}

}  // namespace qv::test

Q_DECLARE_METATYPE(qv::Json)
