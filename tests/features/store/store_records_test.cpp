/*
 * Checks how products, orders and carts turn from JSON into models and entities and back, with no
 * server or storage involved. Inputs start from the shared product fixture and are changed key by
 * key to reach one rule at a time. Products are read strictly, while orders and carts fill in
 * defaults for much that is absent but still throw on a number of mistyped values. Slots ending in
 * _data fill the table for the slot they are named after. Written JSON is compared as key lists
 * and dumped text, so the order of the keys counts.
 */
#include "features/store/store_records_test.h"

#include <QTest>

#include "core/time/clock.h"
#include "features/store/data/models/cart_models.h"
#include "features/store/data/models/order_models.h"
#include "features/store/data/models/product_models.h"
#include "features/store/store_fixtures.h"

using namespace qv;
using namespace qv::store;

namespace {

// Gives the keys in the object's own order. The lists compared with it are in writing order and
// not alphabetical, so these tests depend on a Json type that keeps insertion order.
QStringList keysOf(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
  return keys;
}

// The order in which ProductModel::toJson writes its keys. A key added there has to be added here
// at the same place, and the cart test uses the list as well.
const QStringList kProductKeys{"id",           "name",      "slug",       "description", "shortDescription",
                               "type",         "price",     "currency",   "walletType",  "inventoryQuantity",
                               "status",       "image",     "categoryId", "category",    "rating",
                               "reviewsCount", "createdAt", "updatedAt"};

// "ok" when `read` succeeds, "fails" when it throws.
template <class Read>
QString outcome(const Read& read) {
  // Tells only whether something was thrown, not why, so a row's input should break a single rule
  // to prove anything about it.
  try {
    read();
    return "ok";
  } catch (const std::exception&) {
    return "fails";
  }
}

}  // namespace

// The product type is downloadable for that one word in any letter case; "service", an empty text
// and "download able" all fall back to physical. The wallet falls back to fiat in the same way.
void StoreRecordsTest::productWalletAndTypeRules_data() {
  QTest::addColumn<QString>("walletText");
  QTest::addColumn<int>("wallet");
  QTest::addColumn<QString>("typeText");
  QTest::addColumn<int>("type");
  // Enum values are put into the table as int, a type QtTest can hold without a metatype
  // declaration.
  const int fiat = int(WalletType::fiat), spot = int(WalletType::spot), eco = int(WalletType::eco);
  const int physical = int(ProductType::physical), downloadable = int(ProductType::downloadable);
  QTest::newRow("SPOT") << "SPOT" << spot << "DOWNLOADABLE" << downloadable;
  QTest::newRow("spot mixed case") << "sPoT" << spot << "downloadable" << downloadable;
  QTest::newRow("eco") << "eco" << eco << "PHYSICAL" << physical;
  // The enum does have a futures value, but a product never reads it from text; an order does.
  QTest::newRow("futures reads fiat") << "futures" << fiat << "service" << physical;
  QTest::newRow("FUTURES reads fiat") << "FUTURES" << fiat << "" << physical;
  QTest::newRow("unknown wallet") << "bank" << fiat << "download able" << physical;
}

void StoreRecordsTest::productWalletAndTypeRules() {
  QFETCH(QString, walletText);
  QFETCH(int, wallet);
  QFETCH(QString, typeText);
  QFETCH(int, type);
  Json json = test::storeProduct("p1");
  json["walletType"] = json::toStd(walletText);
  json["type"] = json::toStd(typeText);
  const ProductModel model = ProductModel::fromJson(json);
  QCOMPARE(model.walletType, walletText);  // kept as sent
  QCOMPARE(model.type, typeText);
  // The model holds the raw text and the entity the enum, so the fallbacks are applied in this
  // conversion and not while reading the JSON.
  const ProductEntity entity = model.toEntity();
  QCOMPARE(int(entity.walletType), wallet);
  QCOMPARE(int(entity.type), type);
}

// Takes an entity through the model to JSON and back. The type survives: downloadable is written
// as DOWNLOADABLE and read again as downloadable. The futures wallet does not: it is written as
// FUTURES and comes back as fiat.
void StoreRecordsTest::entityWritesUpperCasedNamesThatReadBack() {
  ProductEntity entity = ProductModel::fromJson(test::storeProduct("p1")).toEntity();
  entity.walletType = WalletType::futures;
  entity.type = ProductType::downloadable;
  const ProductModel model = ProductModel::fromEntity(entity);
  QCOMPARE(model.walletType, QStringLiteral("FUTURES"));
  QCOMPARE(model.type, QStringLiteral("DOWNLOADABLE"));
  const ProductEntity back = ProductModel::fromJson(model.toJson()).toEntity();
  QCOMPARE(back.walletType, WalletType::fiat);  // the product rule reads FUTURES as fiat
  QCOMPARE(back.type, ProductType::downloadable);
  // The name function gives lower case; the upper case seen above is added when a model is made
  // from an entity.
  QCOMPARE(walletTypeName(WalletType::spot), QStringLiteral("spot"));
}

// Each failing row takes the complete product and spoils one thing, except the last, which wraps a
// good product in a list.
void StoreRecordsTest::productReadsStrictly_data() {
  QTest::addColumn<Json>("json");
  QTest::addColumn<QString>("expected");
  QTest::newRow("complete") << test::storeProduct("p1") << "ok";
  QTest::newRow("no shortDescription") << test::storeProductWithout("p1", "shortDescription") << "fails";
  // Text that looks like a number is not converted.
  QTest::newRow("price as text") << test::storeProductWith("p1", "price", "10") << "fails";
  // Only a JSON boolean is accepted here; 1 does not stand for true.
  QTest::newRow("status as 1") << test::storeProductWith("p1", "status", 1) << "fails";
  // Stricter than an order, whose numeric id is turned into text.
  QTest::newRow("id as number") << test::storeProductWith("p1", "id", 7) << "fails";
  // The image may be null, and a missing key counts as null, unlike the missing shortDescription
  // above.
  QTest::newRow("no image key") << test::storeProductWithout("p1", "image") << "ok";
  // An order would take the time of reading for such a date; a product refuses it.
  QTest::newRow("createdAt not a date") << test::storeProductWith("p1", "createdAt", "yesterday") << "fails";
  QTest::newRow("category without slug") << test::storeProductWith("p1", "category",
                                                                   Json{{"id", "c1"}, {"name", "Coins"}})
                                         << "fails";
  QTest::newRow("category as text") << test::storeProductWith("p1", "category", "c1") << "fails";
  QTest::newRow("rating as text") << test::storeProductWith("p1", "rating", "4") << "fails";
  // This is a number, so its type is right. It fails because 1e30 is far above the largest 64-bit
  // integer, about 9.2e18.
  QTest::newRow("inventory beyond 64 bits") << test::storeProductWith("p1", "inventoryQuantity", 1e30) << "fails";
  QTest::newRow("a list") << Json::array({test::storeProduct("p1")}) << "fails";
}

void StoreRecordsTest::productReadsStrictly() {
  QFETCH(Json, json);
  QFETCH(QString, expected);
  // The model read is thrown away; only whether reading throws matters.
  QCOMPARE(outcome([&] { ProductModel::fromJson(json); }), expected);
}

void StoreRecordsTest::productWritesEveryKeyInOrderAndReadsBack() {
  // The price is given as the integer 10 here and must still read as a double.
  Json json = test::storeProductWith("p1", "price", 10);
  // Counts are cut toward zero, not rounded: 7.9 gives 7, and -2.5 gives -2 where rounding down
  // would give -3.
  json["inventoryQuantity"] = 7.9;
  json["reviewsCount"] = -2.5;
  json.erase("category");
  const ProductModel model = ProductModel::fromJson(json);
  QCOMPARE(model.price, 10.0);
  QCOMPARE(model.inventoryQuantity, 7);
  QCOMPARE(model.reviewsCount, std::optional<qint64>(-2));
  QVERIFY(!model.category);
  // A null category reads the same as the missing key above.
  QVERIFY(!ProductModel::fromJson(test::storeProductWith("p1", "category", nullptr)).category);

  const Json written = model.toJson();
  QCOMPARE(keysOf(written), kProductKeys);
  // Absent values are written as null rather than left out, which is how the full key list can
  // hold for each product.
  QVERIFY(written["category"].is_null());
  QVERIFY(written["image"].is_null());
  QCOMPARE(test::dumped(written["createdAt"]), test::dumped(Json("2024-03-01T10:00:00.000Z")));
  // The counts were already cut when first read, so a second reading loses nothing more and the
  // models are equal.
  QCOMPARE(ProductModel::fromJson(written), model);
}

void StoreRecordsTest::productsCompareEveryFieldAndNameThemInText() {
  const ProductModel a = ProductModel::fromJson(test::storeProduct("p1"));
  ProductModel b = a;
  // One optional field near the end of the record is changed, which must be enough to make both
  // the models and the entities unequal.
  b.reviewsCount = 3;
  QVERIFY(a != b);
  QVERIFY(a.toEntity() != b.toEntity());
  // Putting the value back makes them equal again, so nothing but that field caused the
  // difference.
  b.reviewsCount = a.reviewsCount;
  QCOMPARE(a.toEntity(), b.toEntity());
  const QString text = a.toString();
  QVERIFY2(text.startsWith("ProductModel(id: p1, name: Product p1, slug: product-p1"), qPrintable(text));
  // The category is printed in full inside the product's text, with its absent fields shown as
  // null.
  QVERIFY2(text.contains("category: CategoryModel(id: c1, name: Coins, slug: coins, description: null, image: null)"),
           qPrintable(text));
  QVERIFY2(text.endsWith("reviewsCount: 2, createdAt: 2024-03-01T10:00:00.000Z, updatedAt: null)"), qPrintable(text));
}

void StoreRecordsTest::emptyOrderTakesTheDefaultsAndTheTimeOfReading() {
  // The clock stands still, so the time of reading can be compared exactly.
  ManualClock clock(1'710'000'000'000LL);
  const OrderModel order = OrderModel::fromJson(Json::object(), clock);
  QCOMPARE(order.id, QString());
  QCOMPARE(order.userId, QString());
  QCOMPARE(order.orderNumber, QString());
  QCOMPARE(order.status, OrderStatus::pending);
  QCOMPARE(order.totalAmount, 0.0);
  QCOMPARE(order.currency, QStringLiteral("USD"));
  QCOMPARE(order.walletType, WalletType::fiat);
  QVERIFY(order.items.isEmpty());
  QVERIFY(!order.shipping);
  QVERIFY(!order.shippingAddress);
  QCOMPARE(order.createdAt, clock.now());
  QCOMPARE(order.updatedAt, clock.now());

  // The two dates fall back separately: "soon" does not parse and takes the clock's time, while
  // the valid updatedAt beside it is kept.
  const OrderModel soon =
      OrderModel::fromJson(Json{{"createdAt", "soon"}, {"updatedAt", "2024-01-02T03:04:05Z"}}, clock);
  QCOMPARE(soon.createdAt, clock.now());
  QCOMPARE(soon.updatedAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

// Status and wallet share a row but are read independently. Letter case is ignored; unknown text,
// a number and null all give pending and fiat. Unlike in a product, FUTURES is kept as futures.
void StoreRecordsTest::orderStatusAndWalletRules_data() {
  // The inputs are Json and not QString, so a row can also hold a number or null.
  QTest::addColumn<Json>("status");
  QTest::addColumn<QString>("statusName");
  QTest::addColumn<Json>("wallet");
  QTest::addColumn<QString>("walletName");
  QTest::newRow("SHIPPED, FUTURES") << Json("SHIPPED") << "shipped" << Json("FUTURES") << "futures";
  QTest::newRow("on hold, unknown wallet") << Json("on hold") << "pending" << Json("bank") << "fiat";
  QTest::newRow("a number") << Json(3) << "pending" << Json(5) << "fiat";
  QTest::newRow("null") << Json(nullptr) << "pending" << Json(nullptr) << "fiat";
  QTest::newRow("Delivered, Spot") << Json("Delivered") << "delivered" << Json("Spot") << "spot";
  QTest::newRow("refunded, eco") << Json("refunded") << "refunded" << Json("eco") << "eco";
}

void StoreRecordsTest::orderStatusAndWalletRules() {
  QFETCH(Json, status);
  QFETCH(QString, statusName);
  QFETCH(Json, wallet);
  QFETCH(QString, walletName);
  // Two keys are enough because the rest has defaults, and the system clock will do because no
  // time is checked.
  const OrderModel order = OrderModel::fromJson(Json{{"status", status}, {"walletType", wallet}}, Clock::system());
  QCOMPARE(orderStatusName(order.status), statusName);
  QCOMPARE(walletTypeName(order.walletType), walletName);
}

// Each entry under "products" becomes one order line. The line takes its id, product id and price
// from the product and its order id from the order.
void StoreRecordsTest::orderLinesComeFromItsProducts() {
  Json bought = test::storeProduct("p2", 4);
  // The details of the purchase sit inside the product. The quantity of 3.8 is cut to 3; without
  // this object the line has quantity 1, no key and no file path.
  bought["ecommerceOrderItems"] = Json{{"quantity", 3.8}, {"key", "LIC-1"}, {"filePath", "files/p2.zip"}};
  const Json json{{"id", 17}, {"products", Json::array({test::storeProduct("p1", 2.5), bought})}};
  const OrderModel order = OrderModel::fromJson(json, Clock::system());
  // The number 17 is read as text, and the line's orderId below carries that same text.
  QCOMPARE(order.id, QStringLiteral("17"));
  QCOMPARE(order.items.size(), 2);
  const OrderItemEntity& plain = order.items[0];
  QCOMPARE(plain.id, QStringLiteral("p1"));
  QCOMPARE(plain.productId, QStringLiteral("p1"));
  QCOMPARE(plain.orderId, QStringLiteral("17"));
  QCOMPARE(plain.quantity, 1);
  QCOMPARE(plain.price, 2.5);
  QVERIFY(!plain.key && !plain.filePath);
  QCOMPARE(plain.product.walletType, WalletType::spot);
  const OrderItemEntity& withLine = order.items[1];
  QCOMPARE(withLine.quantity, 3);
  QCOMPARE(withLine.price, 4.0);
  QCOMPARE(withLine.key, std::optional<QString>("LIC-1"));
  QCOMPARE(withLine.filePath, std::optional<QString>("files/p2.zip"));
}

// What is absent or null gets a default, but a value of the wrong type is refused. So null
// products are fine while an object in their place is not, and one bad line makes the whole order
// fail.
void StoreRecordsTest::orderRefusesMistypedValues_data() {
  QTest::addColumn<Json>("json");
  QTest::addColumn<QString>("expected");
  Json noSlug = test::storeProductWithout("p1", "slug");
  // The product itself is complete, so only the quantity given as text can be the reason for the
  // failure.
  Json textQuantity = test::storeProduct("p1");
  textQuantity["ecommerceOrderItems"] = Json{{"quantity", "2"}};
  QTest::newRow("totalAmount as text") << Json{{"totalAmount", "5"}} << "fails";
  QTest::newRow("totalAmount as number") << Json{{"totalAmount", 5}} << "ok";
  QTest::newRow("products as object") << Json{{"products", Json::object()}} << "fails";
  QTest::newRow("products null") << Json{{"products", nullptr}} << "ok";
  QTest::newRow("shipping as text") << Json{{"shipping", "fast"}} << "fails";
  QTest::newRow("address as list") << Json{{"shippingAddress", Json::array()}} << "fails";
  QTest::newRow("line product without slug") << Json{{"products", Json::array({noSlug})}} << "fails";
  QTest::newRow("line quantity as text") << Json{{"products", Json::array({textQuantity})}} << "fails";
  QTest::newRow("line not an object") << Json{{"products", Json::array({1})}} << "fails";
  QTest::newRow("not an object") << Json("order") << "fails";
}

void StoreRecordsTest::orderRefusesMistypedValues() {
  QFETCH(Json, json);
  QFETCH(QString, expected);
  QCOMPARE(outcome([&] { OrderModel::fromJson(json, Clock::system()); }), expected);
}

// Lines are read from "products" but written under "items", in the shape of order lines rather
// than of products.
void StoreRecordsTest::orderWritesItsLinesUnderItems() {
  // Both dates are given, so the system clock used for reading has no effect on the output.
  const Json json{{"id", "o1"},
                  {"status", "SHIPPED"},
                  {"walletType", "ECO"},
                  {"createdAt", "2024-01-02T03:04:05.000Z"},
                  {"updatedAt", "2024-01-02T03:04:05.000Z"},
                  {"products", Json::array({test::storeProduct("p1")})}};
  const Json written = OrderModel::fromJson(json, Clock::system()).toJson();
  QCOMPARE(keysOf(written),
           QStringList({"id", "userId", "orderNumber", "status", "totalAmount", "currency", "walletType", "items",
                        "shipping", "shippingAddress", "createdAt", "updatedAt"}));
  QCOMPARE(test::dumped(written["status"]), test::dumped(Json("shipped")));
  QCOMPARE(test::dumped(written["walletType"]), test::dumped(Json("eco")));
  QCOMPARE(written["items"].size(), 1u);
  QCOMPARE(keysOf(written["items"][0]),
           QStringList({"id", "orderId", "productId", "product", "quantity", "price", "key", "filePath"}));
  // Two spellings meet in one document: the order writes its own wallet in lower case, while the
  // product inside the line writes upper case.
  QCOMPARE(test::dumped(written["items"][0]["product"]["walletType"]), test::dumped(Json("SPOT")));
  QVERIFY(written["shipping"].is_null());
  QCOMPARE(test::dumped(written["createdAt"]), test::dumped(Json("2024-01-02T03:04:05.000Z")));
}

void StoreRecordsTest::shippingAndAddressReadLeniently() {
  // Several values are off type on purpose. The numbers 4 and 10115 become text, and 2.7 days are
  // cut to 2, while the missing currency becomes USD.
  const Json json{
      {"shipping", Json{{"id", 4}, {"cost", 2}, {"isDefault", "true"}, {"estimatedDays", 2.7}, {"status", true}}},
      {"shippingAddress", Json{{"firstName", "Ada"}, {"postalCode", 10115}, {"isDefault", true}}}};
  const OrderModel order = OrderModel::fromJson(json, Clock::system());
  QVERIFY(order.shipping && order.shippingAddress);
  QCOMPARE(order.shipping->id, QStringLiteral("4"));
  QCOMPARE(order.shipping->cost, 2.0);
  QCOMPARE(order.shipping->currency, QStringLiteral("USD"));
  QVERIFY(!order.shipping->isDefault);  // only JSON true counts
  QCOMPARE(order.shipping->estimatedDays, 2);
  QVERIFY(order.shipping->status);
  QCOMPARE(order.shippingAddress->postalCode, QStringLiteral("10115"));
  // A missing address text reads as an empty string, not as a failure.
  QCOMPARE(order.shippingAddress->lastName, QString());
  QVERIFY(order.shippingAddress->isDefault);
  const Json address = AddressModel::toJson(*order.shippingAddress);
  // All 13 keys are written although only three were given when reading.
  QCOMPARE(address.size(), 13u);
  QCOMPARE(keysOf(address).last(), QStringLiteral("isDefault"));
}

// Each expected text is built in the same format by the test slot, so a change of format has to be
// made in both places.
void StoreRecordsTest::cartReadsItsDefaults_data() {
  QTest::addColumn<Json>("json");
  QTest::addColumn<QString>("expected");  // "lines x quantities @ total currency", or "fails"
  // A line without a quantity counts as 1. The cart's total is taken as given and not worked out,
  // so it stays 0 although the product costs 10.
  Json noQuantity{{"product", test::storeProduct("p1")}};
  // The quantity of 2.9 is cut to 2.
  Json cutQuantity{{"product", test::storeProduct("p1")}, {"quantity", 2.9}, {"total", 20}};
  QTest::newRow("items null") << Json{{"items", nullptr}, {"total", 12}} << "0 [] @ 12 USD";
  // A currency given as a number is kept as its text and not replaced by USD.
  QTest::newRow("currency a number") << Json{{"currency", 978}} << "0 [] @ 0 978";
  QTest::newRow("no quantity") << Json{{"items", Json::array({noQuantity})}} << "1 [1] @ 0 USD";
  QTest::newRow("quantity cut") << Json{{"items", Json::array({cutQuantity})}, {"total", 20}} << "1 [2] @ 20 USD";
  // The product is the one part of a line that has no default.
  QTest::newRow("line without product") << Json{{"items", Json::array({Json{{"quantity", 1}}})}} << "fails";
  QTest::newRow("total as text") << Json{{"total", "12"}} << "fails";
  QTest::newRow("items an object") << Json{{"items", Json::object()}} << "fails";
}

void StoreRecordsTest::cartReadsItsDefaults() {
  QFETCH(Json, json);
  QFETCH(QString, expected);
  QString got;
  try {
    const CartModel cart = CartModel::fromJson(json);
    QStringList quantities;
    for (const CartItemEntity& item : cart.items) quantities << QString::number(item.quantity);
    got = QStringLiteral("%1 [%2] @ %3 %4")
              .arg(cart.items.size())
              .arg(quantities.join(','))
              .arg(cart.total)
              .arg(cart.currency);
  } catch (const std::exception&) {
    got = "fails";
  }
  QCOMPARE(got, expected);
}

// Unlike the flat summary, the cart's own JSON holds whole products, so it can be read back
// without asking the server.
void StoreRecordsTest::cartWritesEveryProductInFull() {
  // Type and wallet are given in lower case here. The cart's lines hold entities, so the original
  // spelling is lost and both are written upper-cased from their enum values.
  Json downloadable = test::storeProductWith("p2", "type", "downloadable");
  downloadable["walletType"] = "eco";
  const Json stored{{"items", Json::array({Json{{"product", test::storeProduct("p1")}, {"quantity", 2}, {"total", 20}},
                                           Json{{"product", downloadable}, {"quantity", 1}, {"total", 10}}})},
                    {"total", 30},
                    {"currency", "USD"}};
  const Json written = CartModel::fromJson(stored).toJson();
  QCOMPARE(keysOf(written), keysOf(stored));
  QCOMPARE(keysOf(written["items"][0]), QStringList({"product", "quantity", "total"}));
  QCOMPARE(keysOf(written["items"][0]["product"]), kProductKeys);
  QCOMPARE(test::dumped(written["items"][1]["product"]["type"]), test::dumped(Json("DOWNLOADABLE")));
  QCOMPARE(test::dumped(written["items"][1]["product"]["walletType"]), test::dumped(Json("ECO")));
  QCOMPARE(test::dumped(written["items"][0]["product"]["type"]), test::dumped(Json("PHYSICAL")));
  // Equal although the stored text had lower-case names, since both spellings lead to the same
  // enum values.
  QCOMPARE(CartModel::fromJson(written), CartModel::fromJson(stored));
  // The total must be 0.0 and not 0, because the comparison is between texts and the two are
  // dumped differently.
  const Json emptyCart{{"items", Json::array()}, {"total", 0.0}, {"currency", "USD"}};
  QCOMPARE(test::dumped(CartModel::empty().toJson()), test::dumped(emptyCart));
}

// The summary names the product by a few prefixed keys instead of nesting it, which sets it apart
// from toJson.
void StoreRecordsTest::cartEntityWritesFlatLines() {
  const CartModel cart = CartModel::fromJson(
      Json{{"items", Json::array({Json{{"product", test::storeProduct("p1", 3)}, {"quantity", 2}, {"total", 6}}})},
           {"total", 6}});
  const Json summary = CartModel::summaryJson(cart);
  // The line total came in as the integer 6 and leaves as 6.0, since the cart holds amounts as
  // doubles. The missing image is written as null and not left out.
  QCOMPARE(test::dumped(summary["items"][0]), test::dumped(Json({{"productId", "p1"},
                                                                 {"productName", "Product p1"},
                                                                 {"productPrice", 3.0},
                                                                 {"productCurrency", "USD"},
                                                                 {"productImage", nullptr},
                                                                 {"quantity", 2},
                                                                 {"total", 6.0}})));
  QCOMPARE(test::dumped(summary["total"]), test::dumped(Json(6.0)));
}
