/*
 * Drives the store's use cases, repository and data sources against a scripted HTTP server, a
 * preferences store that can refuse writes and a switchable network check. Nearly every test
 * builds its own StoreStack, so carts, replies and counters do not carry over from one test to the
 * next. Replies are scripted with server.on before a call; requests() and requestsTo() then show
 * what was really sent. Failures are compared through failureText, which puts kind and message
 * into one string.
 */
#include "features/store/store_data_test.h"

#include <QTest>

#include "core/errors/plain_exception.h"
#include "core/network/network_info.h"
#include "core/network/plain_http_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/store/data/datasources/discount_remote_data_source.h"
#include "features/store/data/datasources/ecommerce_local_data_source.h"
#include "features/store/data/datasources/ecommerce_remote_data_source.h"
#include "features/store/data/datasources/ecommerce_remote_datasource.h"
#include "features/store/data/repositories/discount_repository_impl.h"
#include "features/store/data/repositories/ecommerce_repository_impl.h"
#include "features/store/domain/usecases/cart_usecases.h"
#include "features/store/domain/usecases/discount_usecases.h"
#include "features/store/domain/usecases/order_usecases.h"
#include "features/store/domain/usecases/product_usecases.h"
#include "features/store/store_fixtures.h"
#include "features/store/store_registrations.h"
#include "features/store/store_stack.h"
#include "injection/service_registry.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::store;
using backend::Reply;

using test::kCategories;
using test::kOrders;
using test::kProducts;
using test::StoreStack;

namespace {

// Goes through the model, so the entity is what a backend reply would give. Apart from the price
// and the texts made from the id the fields are fixed: USD, the spot wallet, category c1. A test
// that needs another currency changes the entity afterwards.
ProductEntity product(const std::string& id, double price) {
  return ProductModel::fromJson(test::storeProduct(id, price)).toEntity();
}

// "<kind>: <message>" of a failure, "ok" otherwise.
template <class T>
QString failureText(const Result<T>& result) {
  if (result) return "ok";
  // Indexed by the integer value of Failure::Kind, so the names must stand in the order of the
  // enum. A kind added there needs its name here at the same place, or later kinds print the wrong
  // name or run past the end.
  static const QStringList kinds{"Server",    "Network",  "Cache",   "Validation", "Auth",   "Unauthorized",
                                 "Forbidden", "NotFound", "Timeout", "Connection", "Unknown"};
  return kinds[int(result.error().kind())] + ": " + result.error().message();
}

// Keeps the order of the list, so a comparison checks the order of the products as well as which
// ones are there.
QStringList idsOf(const QList<ProductEntity>& products) {
  QStringList ids;
  for (const ProductEntity& p : products) ids << p.id;
  return ids;
}

}  // namespace

// Writes text straight under the cart key and reads it through the local data source, so reading
// is checked apart from saving.
void StoreDataTest::storedCartReadsBackOrReadsEmpty() {
  StoreStack stack;
  const CartModel empty = CartModel::empty();
  QCOMPARE(test::await(stack.local->getCart()), empty);
  QCOMPARE(empty.currency, QStringLiteral("USD"));

  // The line total is 2 * 3 = 6. EUR differs from the default USD, so getting it back proves that
  // the stored currency was read and not filled in.
  const Json stored{
      {"items", Json::array({Json{{"product", test::storeProduct("p1", 3)}, {"quantity", 2}, {"total", 6}}})},
      {"total", 6},
      {"currency", "EUR"}};
  stack.preferences->setString(kCartKey, QString::fromStdString(stored.dump()));
  const CartModel cart = test::await(stack.local->getCart());
  QCOMPARE(cart.items.size(), 1);
  QCOMPARE(cart.items[0].quantity, 2);
  QCOMPARE(cart.currency, QStringLiteral("EUR"));

  // Anything that does not read is the empty cart, and stays stored as it was.
  Json noSlugLine = stored;
  // The first line is still good and only the added one lacks its product's slug. One unreadable
  // line therefore empties the whole cart; it is not dropped on its own.
  noSlugLine["items"].push_back(Json{{"product", test::storeProductWithout("p2", "slug")}});
  for (const QString& corrupt : {QStringLiteral("not json"), QStringLiteral("[1]"), QStringLiteral("\"cart\""),
                                 QString::fromStdString(noSlugLine.dump())}) {
    stack.preferences->setString(kCartKey, corrupt);
    QCOMPARE(test::await(stack.local->getCart()), empty);
    QCOMPARE(stack.storedCart(), std::optional<QString>(corrupt));
  }
  // A value of the wrong type under the key, rather than bad text. Through the repository this is
  // still a successful empty cart and not a Cache failure.
  stack.preferences->setInt(kCartKey, 5);
  QCOMPARE(test::await(stack.repository->getCart()), Result<CartEntity>(empty));
}

void StoreDataTest::clearingRemovesTheStoredCart() {
  StoreStack stack;
  stack.preferences->setString(kCartKey, "{}");
  // The answer is the cleared cart itself, equal to a default-built CartEntity, and the key is
  // gone rather than holding an empty cart.
  QCOMPARE(test::await(stack.repository->clearCart()), Result<CartEntity>(CartEntity()));
  QVERIFY(!stack.preferences->containsKey(kCartKey));
  // Clearing nothing is fine too.
  QVERIFY(test::await(stack.repository->clearCart()).has_value());

  // A store that refuses: the data source raises its error, the repository reports it.
  stack.preferences->setString(kCartKey, "{}");
  // Set only after the text is stored, because the flag would refuse that write too. Removing a
  // key counts as a write here.
  stack.preferences->failWrites = true;
  // Without this flag a clearCart that raises nothing would skip the catch block and pass
  // unnoticed.
  bool raised = false;
  try {
    test::await(stack.local->clearCart());
  } catch (const std::exception&) {
    raised = true;
  }
  QVERIFY(raised);
  const auto result = test::await(stack.repository->clearCart());
  QVERIFY(!result && result.error().kind() == Failure::Kind::Cache);
  // A refused removal leaves the cart where it was, so the failure reported matches what is
  // stored.
  QVERIFY(stack.preferences->containsKey(kCartKey));
}

// All steps share one StoreStack, so moving, adding or dropping a step changes what the later ones
// must expect.
void StoreDataTest::cartOperationsChangeAndStoreTheCart() {
  // Each step runs on the cart the previous steps stored.
  struct Step {
    const char* name;
    // Takes the repository as an argument because the table is built before the stack exists.
    std::function<QCoro::Task<Result<CartEntity>>(EcommerceRepository&)> run;
    // "<id>x<quantity>=<line total> ... | <amount> <currency>, ... per currency (<total> <currency>)", or the failure
    QString expected;
    // Makes the preferences store refuse writes during this step only.
    bool failingStore = false;
  };
  // The coin keeps the fixture's USD while book and pen are switched to EUR, which gives a cart
  // with two currencies.
  const ProductEntity coin = product("coin", 2.5);
  ProductEntity book = product("book", 4);
  book.currency = "EUR";
  ProductEntity pen = product("pen", 1.5);
  pen.currency = "EUR";
  // The EUR lines are 2 * 4 = 8 for the book and 2 * 1.5 = 3 for the pen, 11 together, with 2.5
  // USD kept beside them. The bracketed total follows the first line's currency, so it becomes USD
  // once the book is gone. Quantity 0 is refused when adding but removes the line when updating.
  // The last step reads the cart after the failed save and must still find one coin, not two.
  const QList<Step> steps{
      {"add a new product", [&](EcommerceRepository& r) { return r.addToCart(book, 1); }, "bookx1=4 | 4 EUR (4 EUR)"},
      {"add it again", [&](EcommerceRepository& r) { return r.addToCart(book, 1); }, "bookx2=8 | 8 EUR (8 EUR)"},
      // Currencies are never added together: the total stays that of the first line's currency.
      {"add another currency", [&](EcommerceRepository& r) { return r.addToCart(coin, 3); },
       "bookx2=8 coinx3=7.5 | 8 EUR, 7.5 USD (8 EUR)"},
      {"add none", [&](EcommerceRepository& r) { return r.addToCart(coin, 0); },
       "Validation: Quantity must be at least 1"},
      {"set a quantity", [](EcommerceRepository& r) { return r.updateCartItemQuantity("coin", 1); },
       "bookx2=8 coinx1=2.5 | 8 EUR, 2.5 USD (8 EUR)"},
      {"another line in the first currency", [&](EcommerceRepository& r) { return r.addToCart(pen, 2); },
       "bookx2=8 coinx1=2.5 penx2=3 | 11 EUR, 2.5 USD (11 EUR)"},
      {"remove it", [](EcommerceRepository& r) { return r.removeFromCart("pen"); },
       "bookx2=8 coinx1=2.5 | 8 EUR, 2.5 USD (8 EUR)"},
      // Left with one currency, the cart's total and currency are that currency's.
      {"set quantity 0", [](EcommerceRepository& r) { return r.updateCartItemQuantity("book", 0); },
       "coinx1=2.5 | 2.5 USD (2.5 USD)"},
      {"remove an unknown id", [](EcommerceRepository& r) { return r.removeFromCart("nothing"); },
       "coinx1=2.5 | 2.5 USD (2.5 USD)"},
      {"a failing store", [&](EcommerceRepository& r) { return r.addToCart(coin, 1); },
       "Cache: Failed to save cart: the preferences store could not save \"ECOMMERCE_CART\"", true},
      {"the cart as stored", [](EcommerceRepository& r) { return r.getCart(); }, "coinx1=2.5 | 2.5 USD (2.5 USD)"},
  };
  StoreStack stack;
  for (const Step& step : steps) {
    // Set anew for each step, so the step after the failing one works with a normal store again.
    stack.preferences->failWrites = step.failingStore;
    const Result<CartEntity> result = test::await(step.run(*stack.repository));
    // Already final for a failure; for a success the "ok" is replaced below by the text of the
    // cart.
    QString got = failureText(result);
    if (result) {
      QStringList lines;
      for (const CartItemEntity& item : result->items)
        lines << QStringLiteral("%1x%2=%3").arg(item.product.id).arg(item.quantity).arg(item.total);
      QStringList totals;
      for (const CurrencyAmount& t : result->totalsByCurrency())
        totals << QStringLiteral("%1 %2").arg(t.amount).arg(t.currency);
      got = lines.join(' ') + " | " + totals.join(", ") +
            QStringLiteral(" (%1 %2)").arg(result->total).arg(result->currency);
      // What was answered is what is stored.
      QCOMPARE(Result<CartEntity>(test::await(stack.local->getCart())), result);
    }
    // The step's name goes into the message, since one slot runs the whole table and the line
    // number alone would not tell which step failed.
    QVERIFY2(got == step.expected, qPrintable(QStringLiteral("%1: %2").arg(step.name, got)));
  }
}

// Runs the cart through the use cases and tells two empty states apart: removing the last line
// leaves a stored cart without items, while clearing removes the key.
void StoreDataTest::addingTwiceThenRemovingLeavesTheEmptyCartStored() {
  StoreStack stack;
  auto add = std::make_shared<AddToCartUseCase>(stack.repository);
  auto remove = std::make_shared<RemoveFromCartUseCase>(stack.repository);
  auto update = std::make_shared<UpdateCartItemQuantityUseCase>(stack.repository);
  auto get = std::make_shared<GetCartUseCase>(stack.repository);
  auto clear = std::make_shared<ClearCartUseCase>(stack.repository);
  const AddToCartParams coin{product("coin", 2), 1};
  QCOMPARE(test::await(add->call(coin))->items.size(), 1);
  // Adding the same product again raises the line it already has, 1 + 1 = 2.
  QCOMPARE(test::await(add->call(coin))->items[0].quantity, 2);
  const auto emptied = test::await(remove->call("coin"));
  QVERIFY(emptied && emptied->items.isEmpty() && emptied->total == 0);
  QCOMPARE(test::await(get->call({}))->items.size(), 0);
  QVERIFY(stack.storedCart().has_value());
  // Compared as text, so "items" must be an empty array; a null or a missing key would dump as
  // null and fail.
  QCOMPARE(test::dumped(json::parse(stack.storedCart()->toStdString())["items"]), test::dumped(Json::array()));

  test::await(add->call(coin));
  // A negative quantity acts as 0 does and removes the line instead of being refused.
  const UpdateCartItemQuantityParams none{"coin", -1};
  QVERIFY(test::await(update->call(none))->items.isEmpty());
  QCOMPARE(test::await(clear->call({})), Result<CartEntity>(CartEntity()));
  QVERIFY(!stack.storedCart());
  QCOMPARE(stack.network->asked, 0);  // the cart never asks about the network
}

// Covers both directions for the three lists: what each call sends and what its reply turns into.
// Products and categories come as bare arrays, the orders inside an object under "data".
void StoreDataTest::productsCategoriesAndOrdersAreFetchedAndConverted() {
  StoreStack stack;
  auto& server = stack.backend.server;
  server.on("GET", kProducts, Reply::json(Json::array({test::storeProduct("p1"), test::storeProduct("p2")})));
  server.on("GET", kCategories,
            Reply::json(Json::array({Json{{"id", "c1"}, {"name", "Coins"}, {"slug", "coins"}, {"image", "x.png"}}})));
  // Leaves out createdAt and any line details, so the checks below see what the reading fills in
  // by itself.
  Json order{{"id", "o1"},
             {"status", "DELIVERED"},
             {"totalAmount", 20},
             {"products", Json::array({test::storeProduct("p1")})}};
  server.on("GET", kOrders, Reply::json(Json{{"data", Json::array({order})}}));

  const auto products = test::await(GetProductsUseCase(stack.repository).call({}));
  QVERIFY(products.has_value());
  QCOMPARE(idsOf(*products), QStringList({"p1", "p2"}));
  QCOMPARE(products->at(0).walletType, WalletType::spot);
  QCOMPARE(products->at(0).category->name, QStringLiteral("Coins"));

  const auto categories = test::await(GetCategoriesUseCase(stack.repository).call({}));
  QVERIFY(categories.has_value());
  QCOMPARE(categories->size(), 1);
  QCOMPARE(categories->at(0).image, std::optional<QString>("x.png"));

  const auto orders = test::await(GetOrdersUseCase(stack.repository).call({}));
  QVERIFY(orders.has_value());
  QCOMPARE(orders->size(), 1);
  QCOMPARE(orders->at(0).status, OrderStatus::delivered);
  // The product in the reply does not name its order; the id is copied onto the line from the
  // order around it.
  QCOMPARE(orders->at(0).items[0].orderId, QStringLiteral("o1"));
  // With no createdAt in the reply the time of reading is used. The values can be equal only
  // because the store reads the same clock as this test.
  QCOMPARE(orders->at(0).createdAt, stack.backend.clock.now());

  // Each list costs exactly one GET, with neither query nor body.
  for (const QString& path : {kProducts, kCategories, kOrders}) {
    const auto sent = server.requestsTo(path);
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].query.isEmpty() && sent[0].body.isEmpty());
  }
  // One network check for each of the three remote calls.
  QCOMPARE(stack.network->asked, 3);
}

// The server gives the same three products every time. The filter runs on the client, ignores
// letter case, looks at name and description, and keeps the server's order.
void StoreDataTest::searchKeepsProductsWhoseNameOrDescriptionHoldsIt() {
  StoreStack stack;
  // The text "BTC" is in the name of one product and, in lower case, in the description of
  // another; the third has it in neither, so it must drop out.
  Json named = test::storeProductWith("named", "name", "Bitcoin BTC miner");
  Json described = test::storeProductWith("described", "description", "Pays out in btc daily");
  Json other = test::storeProduct("other");
  stack.backend.server.on("GET", kProducts, Reply::json(Json::array({other, named, described})));
  auto search = [&](std::optional<QString> text) {
    GetProductsParams params;
    params.search = std::move(text);
    params.page = 3;  // only the search reaches the repository
    return idsOf(test::await(GetProductsUseCase(stack.repository).call(params)).value());
  };
  QCOMPARE(search("BTC"), QStringList({"named", "described"}));
  QCOMPARE(search("MINER"), QStringList({"named"}));
  // An empty text and no text at all both mean no filtering.
  QCOMPARE(search(""), QStringList({"other", "named", "described"}));
  QCOMPARE(search(std::nullopt), QStringList({"other", "named", "described"}));
  // Request 0 belongs to the "BTC" search. Its empty query shows that neither the text nor page 3
  // was sent.
  QCOMPARE(stack.backend.server.requestsTo(kProducts)[0].query.toString(), QString());
}

// Whether the status, the body or the connection is at fault, the caller sees the same fixed text.
// The server's "boom" is not passed on, whereas an order failure does carry the server's message.
void StoreDataTest::productAndCategoryFailuresAreServerErrors() {
  struct Case {
    const char* name;
    QString path;
    Reply reply;
  };
  // A list wrapped in "data" is refused for products even with a good status, although the same
  // shape is accepted for orders.
  const QList<Case> cases{
      {"products 500", kProducts, Reply::json(Json{{"message", "boom"}}, 500)},
      {"products in an object", kProducts, Reply::json(Json{{"data", Json::array()}})},
      {"a product that does not read", kProducts, Reply::json(Json::array({test::storeProductWithout("p", "slug")}))},
      {"products 404", kProducts, Reply::empty(404)},
      {"categories 500", kCategories, Reply::empty(500)},
      {"a category that is no object", kCategories, Reply::json(Json::array({"c1"}))},
      {"categories cut off", kCategories, Reply::dropConnection()},
  };
  for (const Case& c : cases) {
    // A new stack for each case, so that only the reply of this case is scripted.
    StoreStack stack;
    stack.backend.server.on("GET", c.path, c.reply);
    // The two calls return different result types, so each is turned into text before the
    // conditional picks one.
    const QString got = c.path == kProducts ? failureText(test::await(stack.repository->getProducts(std::nullopt)))
                                            : failureText(test::await(stack.repository->getCategories()));
    QVERIFY2(got == "Server: Server error", qPrintable(QString(c.name) + ": " + got));
  }
}

// Supplies the rows for the slot of the same name without _data. The orders may be the body itself
// or sit in an object under one of several keys. Where "orders" is empty and "data" is 5, the
// answer is no orders and not a failure. Where "result" and "items" both hold lists, "result"
// wins, so o1 is read and o2 is not.
void StoreDataTest::orderBodiesAreReadByTheListRule_data() {
  QTest::addColumn<int>("status");
  // Json can be a column type because store_fixtures.h declares it as a Qt metatype.
  QTest::addColumn<Json>("body");
  QTest::addColumn<QString>("expected");  // the ids read, or the failure
  // An id is enough for an order, since the other fields have defaults.
  const Json o1{{"id", "o1"}}, o2{{"id", "o2"}};
  QTest::newRow("a list") << 200 << Json::array({o1, o2}) << "ok: o1,o2";
  QTest::newRow("data holds no list") << 200 << Json{{"orders", Json::array()}, {"data", 5}} << "ok: ";
  QTest::newRow("result before items") << 200 << Json{{"result", Json::array({o1})}, {"items", Json::array({o2})}}
                                       << "ok: o1";
  QTest::newRow("no list") << 200 << Json::object()
                           << "Server: Server error: Expected List or Map with orders array, got: object";
  QTest::newRow("text") << 200 << Json("orders")
                        << "Server: Server error: Expected List or Map with orders array, got: string";
  QTest::newRow("an order that does not read") << 200 << Json::array({Json{{"totalAmount", "5"}}})
                                               << "Server: Server error: Error mapping order data: type error: "
                                                  "\"totalAmount\" holds string, expected number or null";
  QTest::newRow("500") << 500 << Json{{"message", "Database down"}} << "Server: Server error: Database down";
  // Json() stands for a reply without a body. With no message to read, the text is chosen by the
  // status, here 500 and below 401.
  QTest::newRow("500 without message") << 500 << Json() << "Server: Server error: Internal server error";
  // On this path a 401 is still a Server failure and does not become the Unauthorized kind.
  QTest::newRow("401") << 401 << Json() << "Server: Server error: Unauthorized access";
}

void StoreDataTest::orderBodiesAreReadByTheListRule() {
  QFETCH(int, status);
  QFETCH(Json, body);
  QFETCH(QString, expected);
  StoreStack stack;
  // A null column means no body at all; sending it through Reply::json would put the text null on
  // the wire.
  stack.backend.server.on("GET", kOrders, body.is_null() ? Reply::empty(status) : Reply::json(body, status));
  const auto orders = test::await(stack.repository->getOrders());
  QString got = failureText(orders);
  if (orders) {
    QStringList ids;
    for (const OrderEntity& o : *orders) ids << o.id;
    got = "ok: " + ids.join(',');
  }
  QCOMPARE(got, expected);
}

// Each of the four remote calls asks about the network once and stops there. Adding to the cart
// works offline and does not ask, so the count stays at 4.
void StoreDataTest::offlineRemoteCallsFailWithoutARequest() {
  StoreStack stack;
  stack.network->connected = false;
  const QString offline = "Network: No internet connection";
  QCOMPARE(failureText(test::await(stack.repository->getProducts(QStringLiteral("x")))), offline);
  QCOMPARE(failureText(test::await(stack.repository->getCategories())), offline);
  QCOMPARE(failureText(test::await(stack.repository->getOrders())), offline);
  // Holds one line, so the refusal of an empty order cannot be what answers here.
  const PlaceOrderParams params{{{"p1", 1}}};
  QCOMPARE(failureText(test::await(stack.repository->placeOrder(params))), offline);
  QCOMPARE(stack.backend.server.requests().size(), 0);
  QVERIFY(test::await(stack.repository->addToCart(product("p1", 1), 1)).has_value());
  QCOMPARE(stack.network->asked, 4);
}

// Follows an order from the cart to the server: add a product, read the cart, build the parameters
// from it, post them and read the order that comes back.
void StoreDataTest::placingAnOrderPostsTheCartsLines() {
  StoreStack stack;
  // The reply differs in form from what is sent: the order is wrapped in "order", the wallet is in
  // lower case and the lines are whole products.
  Json created{{"id", "o9"},
               {"status", "pending"},
               {"walletType", "spot"},
               {"totalAmount", 9},
               {"products", Json::array({test::storeProduct("coin", 3)})}};
  stack.backend.server.on("POST", kOrders, Reply::json(Json{{"order", created}}, 201));
  test::await(stack.repository->addToCart(product("coin", 3), 3));
  const CartEntity cart = test::await(GetCartUseCase(stack.repository).call({})).value();
  PlaceOrderParams params = PlaceOrderParams::fromCart(cart, WalletType::spot);
  // The cart supplies the lines; the shipping method and the address are added to the parameters
  // afterwards.
  params.shippingMethod = ShippingMethodEntity{"ship-1", "Courier", "", 5, "USD", true, 2, true};
  AddressEntity address;
  address.firstName = "Ada";
  address.country = "DE";
  params.shippingAddress = address;

  const auto placed = test::await(PlaceOrderUseCase(stack.repository).call(params));
  QVERIFY2(placed.has_value(), qPrintable(failureText(placed)));
  QCOMPARE(placed->id, QStringLiteral("o9"));
  QCOMPARE(placed->walletType, WalletType::spot);
  QCOMPARE(placed->items[0].productId, QStringLiteral("coin"));

  const auto sent = stack.backend.server.requestsTo(kOrders);
  QCOMPARE(sent.size(), 1);
  const Json body = sent[0].json();
  // Only product id and quantity go out for a line. The price of 3 and the line total of 9 are not
  // part of it.
  QCOMPARE(test::dumped(body["items"]), test::dumped(Json::array({Json{{"productId", "coin"}, {"quantity", 3}}})));
  // The request spells the wallet in upper case, while OrderModel::toJson writes it in lower case.
  QCOMPARE(test::dumped(body["walletType"]), test::dumped(Json("SPOT")));
  QCOMPARE(test::dumped(body["currency"]), test::dumped(Json("USD")));
  // Of the whole shipping method only its id is sent, while the address goes out as an object.
  QCOMPARE(test::dumped(body["shippingMethodId"]), test::dumped(Json("ship-1")));
  QCOMPARE(test::dumped(body["shippingAddress"]["firstName"]), test::dumped(Json("Ada")));
  QCOMPARE(test::dumped(body["shippingAddress"]["country"]), test::dumped(Json("DE")));

  // Nothing to order: refused before anything is sent.
  const auto nothing = test::await(PlaceOrderUseCase(stack.repository).call(PlaceOrderParams{}));
  QCOMPARE(failureText(nothing), QStringLiteral("Validation: The order has no items"));
  // The backend's refusal keeps its message.
  stack.backend.server.on("POST", kOrders, Reply::json(Json{{"message", "Insufficient balance"}}, 400));
  // A 400 becomes the Unknown kind, so the message is what tells the caller the reason.
  QCOMPARE(failureText(test::await(PlaceOrderUseCase(stack.repository).call(params))),
           QStringLiteral("Unknown: Insufficient balance"));
  // The order placed and the one refused by the server make two posts; the empty order added none.
  QCOMPARE(stack.backend.server.requestsTo(kOrders).size(), 2);
}

void StoreDataTest::reviewsPostToTheProductsPath() {
  StoreStack stack;
  // The fallback answers whatever path is asked for, so a wrongly built path shows up in the
  // comparison below instead of as a failed call.
  stack.backend.server.setFallback([](const backend::RecordedRequest&) {
    return Reply::json(Json{{"ok", true}}, 201);
  });
  // The slash would split the id into two path segments and the question mark would start a query
  // if they were sent as they are.
  const AddReviewParams review{"p/1?x", 5, "Great"};
  QVERIFY(test::await(AddReviewUseCase(stack.repository).call(review)).has_value());
  const auto sent = stack.backend.server.requests();
  QCOMPARE(sent.size(), 1);
  // The id stays one path segment: the server decodes it back to the text sent.
  QCOMPARE(sent[0].method, QByteArray("POST"));
  QCOMPARE(sent[0].path, QStringLiteral("/api/ecommerce/product/p/1?x/review"));
  // An unescaped question mark would have moved "x/review" out of the path and into the query.
  QVERIFY(sent[0].query.isEmpty());
  QCOMPARE(test::dumped(sent[0].json()), test::dumped(Json({{"rating", 5}, {"comment", "Great"}})));
  // The nearest values outside the range of 1 to 5. Both are refused before sending, which the
  // unchanged request count confirms.
  for (int rating : {0, 6}) {
    const AddReviewParams bad{"p1", rating, "x"};
    QCOMPARE(failureText(test::await(AddReviewUseCase(stack.repository).call(bad))),
             QStringLiteral("Validation: Rating must be between 1 and 5"));
  }
  QCOMPARE(stack.backend.server.requests().size(), 1);
}

// Picking one order or one category fetches the whole list first and then chooses from it on the
// client.
void StoreDataTest::ordersAndProductsArePickedOnTheClient() {
  StoreStack stack;
  // p1 names c1 both by categoryId and by its category object, p2 has only the categoryId c2, and
  // p3 has only the category object c1. Either one is enough for a match, so c1 gives p1 and p3,
  // and c2 gives p2.
  Json elsewhere = test::storeProductWith("p2", "categoryId", "c2");
  elsewhere["category"] = nullptr;
  Json byCategoryOnly = test::storeProductWith("p3", "categoryId", nullptr);
  stack.backend.server.on("GET", kProducts,
                          Reply::json(Json::array({test::storeProduct("p1"), elsewhere, byCategoryOnly})));
  stack.backend.server.on("GET", kOrders, Reply::json(Json::array({Json{{"id", "o1"}}, Json{{"id", 2}}})));
  QCOMPARE(idsOf(test::await(GetProductsByCategoryUseCase(stack.repository).call("c1")).value()),
           QStringList({"p1", "p3"}));
  QCOMPARE(idsOf(test::await(GetProductsByCategoryUseCase(stack.repository).call("c2")).value()), QStringList({"p2"}));
  // The server sent this id as the number 2. It is read as the text "2", which is what the lookup
  // compares.
  QCOMPARE(test::await(GetOrderByIdUseCase(stack.repository).call("2"))->id, QStringLiteral("2"));
  QCOMPARE(failureText(test::await(GetOrderByIdUseCase(stack.repository).call("o7"))),
           QStringLiteral("NotFound: Order not found"));
  // Scripting the same path again replaces its reply. A failed fetch keeps its own failure and is
  // not turned into "Order not found".
  stack.backend.server.on("GET", kOrders, Reply::empty(500));
  QCOMPARE(failureText(test::await(GetOrderByIdUseCase(stack.repository).call("o1"))),
           QStringLiteral("Server: Server error: Internal server error"));
}

// These calls answer with a failure of the Unknown kind for well-formed arguments too, and send
// nothing.
void StoreDataTest::undefinedCallsAnswerTheNotAvailableFailure() {
  StoreStack stack;
  QCOMPARE(failureText(test::await(TrackOrderUseCase(stack.repository).call("o1"))),
           QStringLiteral("Unknown: Order tracking is not available: the backend call is not defined"));
  const DownloadDigitalProductParams download{"o1", "p1"};
  QCOMPARE(failureText(test::await(DownloadDigitalProductUseCase(stack.repository).call(download))),
           QStringLiteral("Unknown: Digital product download is not available: the backend call is not defined"));
  // Built by hand around a data source that is given no HTTP client.
  auto discounts = std::make_shared<DiscountRepositoryImpl>(std::make_shared<DiscountRemoteDataSourceImpl>());
  QCOMPARE(failureText(test::await(ValidateDiscountUseCase(discounts).call("SAVE10"))),
           QStringLiteral("Unknown: Discount code validation is not available: the backend call is not defined"));
  QCOMPARE(stack.backend.server.requests().size(), 0);
}

void StoreDataTest::productParamsCompareByValue() {
  GetProductsParams a;
  QCOMPARE(a.page, 1);
  QCOMPARE(a.limit, 20);
  // b and c are given equal texts separately, so their equality has to come from the contents.
  GetProductsParams b{1, 20, QStringLiteral("btc"), QStringLiteral("price")};
  GetProductsParams c{1, 20, QStringLiteral("btc"), QStringLiteral("price")};
  QVERIFY(b == c);
  // One differing field must be enough to make the parameters unequal.
  c.sortBy = QStringLiteral("name");
  QVERIFY(b != c);
  QVERIFY(a != b);
}

// Checks the wiring rather than the behavior: what the registry builds for each type, that a
// sign-out reaches the cart, and what happens without a configuration.
void StoreDataTest::registrationsBuildAnewAndSignOutRemovesTheCart() {
  test::BackendFixture backend;
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  ServiceRegistry r;
  test::registerStorePlatform(r, backend, preferences);
  registerStore(r);

  // The two data sources of the same name are two keys.
  auto used = r.get<datasource::EcommerceRemoteDataSource>();
  auto other = r.get<data_source::EcommerceRemoteDataSource>();
  // The two types differ only in their namespace, so the casts show that neither registration took
  // the place of the other.
  QVERIFY(dynamic_cast<datasource::EcommerceRemoteDataSourceImpl*>(used.get()));
  QVERIFY(dynamic_cast<data_source::EcommerceRemoteDataSourceImpl*>(other.get()));
  // The first object is still held while the second is built, so the addresses can differ only if
  // there are two objects.
  QVERIFY(used != r.get<datasource::EcommerceRemoteDataSource>());
  QVERIFY(r.get<EcommerceRepository>() != r.get<EcommerceRepository>());
  QVERIFY(r.get<PlaceOrderUseCase>() != r.get<PlaceOrderUseCase>());
  QVERIFY(r.get<ValidateDiscountUseCase>() != nullptr);

  // The cart through the registry's use cases, then a sign-out.
  auto add = r.get<AddToCartUseCase>();
  QVERIFY(test::await(add->call(AddToCartParams{product("p1", 1), 2})).has_value());
  QVERIFY(preferences->containsKey(kCartKey));
  // The cart key has to be on the cleaner's list, since that is how a sign-out knows to remove it;
  // otherwise one user's cart would be there for the next.
  QVERIFY(r.get<UserDataCleaner>()->preferenceKeys().contains(kCartKey));
  QCOMPARE(test::await(r.get<UserDataCleaner>()->run()), 0);
  QVERIFY(!preferences->containsKey(kCartKey));
  // A use case built just now sees the removal because the cart lives in the preferences and not
  // in the objects.
  QCOMPARE(test::await(r.get<GetCartUseCase>()->call({})), Result<CartEntity>(CartEntity()));

  // Before the configuration is loaded the store's data source cannot be built.
  AppConfig::resetForTesting();
  // Stays empty if nothing is thrown, and then the comparison at the end fails. The store was
  // registered long before, so the refusal comes from building the object on demand.
  QString refusal;
  try {
    r.get<EcommerceRepository>();
  } catch (const PlainException& e) {
    refusal = e.message();
  }
  QCOMPARE(refusal, QStringLiteral("AppConfig not initialized. Call AppConfig.initialize() first."));
}
