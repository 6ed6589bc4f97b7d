// Reads arbitrary JSON as the store's answers and stored cart: products,
// categories, orders (a bare list or wrapped), a placed order, a cart and the
// stored wishlist. Every
// product, category and cart that reads is written back, and what is written
// must read again to the same record.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "core/time/clock.h"
#include "features/store/data/datasources/wishlist_storage.h"
#include "features/store/data/models/cart_models.h"
#include "features/store/data/models/order_models.h"
#include "features/store/data/models/product_models.h"

namespace {

using namespace qv::store;

// Orders read missing dates as this clock's now.
class FixedClock : public qv::Clock {
 public:
  qint64 nowMs() const override { return 1'700'000'000'000LL; }
  std::unique_ptr<qv::ClockTimer> createTimer() override { return nullptr; }
};

template <class Read>
auto storeFuzzRead(const Read& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const std::exception&) {
    return std::nullopt;  // refusing what does not fit is an expected outcome
  }
}

template <class Model>
void storeRoundTrip(const Model& record) {
  const qv::Json written = record.toJson();
  const auto back = storeFuzzRead([&] { return Model::fromJson(written); });
  if (!back || !(*back == record)) std::abort();
}

void storeReadRecord(const qv::Json& json, const qv::Clock& clock) {
  if (auto product = storeFuzzRead([&] { return ProductModel::fromJson(json); })) {
    storeRoundTrip(*product);
    storeRoundTrip(ProductModel::fromEntity(product->toEntity()));
  }
  if (auto category = storeFuzzRead([&] { return CategoryModel::fromJson(json); })) storeRoundTrip(*category);
  if (auto cart = storeFuzzRead([&] { return CartModel::fromJson(json); })) {
    storeRoundTrip(*cart);
    CartModel::summaryJson(*cart);
  }
  if (auto order = storeFuzzRead([&] { return OrderModel::fromJson(json, clock); })) order->toJson();
  // A stored wishlist product is written back in its twelve keys and must read again the same.
  if (auto wished = storeFuzzRead([&] { return wishlist::productFromJson(json); })) {
    const auto back = storeFuzzRead([&] { return wishlist::productFromJson(wishlist::productJson(*wished)); });
    if (!back || !(*back == *wished)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ApiClient refuses what the wire reader refuses (too large, nested too deeply).
  const auto read = storeFuzzRead([&] {
    return wire::readJson(std::string_view(reinterpret_cast<const char*>(data), size), wire::kMaxRestBodyBytes);
  });
  if (!read || read->is_discarded()) return 0;
  const qv::Json& json = *read;
  static const FixedClock clock;
  storeFuzzRead([&] { return wishlist::listFromText(QString::fromStdString(json.dump())); });
  storeReadRecord(json, clock);
  storeFuzzRead([&] { return ordersOfAnswer(json, clock); });
  if (json.is_array()) {
    for (const qv::Json& item : json) storeReadRecord(item, clock);
  }
  return 0;
}
