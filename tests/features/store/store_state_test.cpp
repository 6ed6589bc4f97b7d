/*
 * Drives the store's blocs and use cases against a scripted backend and in-memory preferences. A
 * typical test scripts replies on a StoreStack, adds events to a bloc, waits until the recorder is
 * idle, and compares the recorded states, turned into short text by the describe functions, with
 * an exact list. Taking the recorded states also clears them, so a take whose result is dropped
 * ends the set-up part. What the states cannot show is checked on the requests the server recorded
 * and on the text left in the preferences.
 */
#include "features/store/store_state_test.h"

#include <QTest>

#include "core/network/network_info.h"
#include "core/network/plain_http_client.h"
#include "core/storage/user_data_cleaner.h"
#include "features/store/data/datasources/wishlist_storage.h"
#include "features/store/data/models/product_models.h"
#include "features/store/domain/usecases/cart_usecases.h"
#include "features/store/domain/usecases/order_usecases.h"
#include "features/store/domain/usecases/product_usecases.h"
#include "features/store/domain/usecases/wishlist_usecases.h"
#include "features/store/presentation/bloc/cart_bloc.h"
#include "features/store/presentation/bloc/categories_bloc.h"
#include "features/store/presentation/bloc/checkout_bloc.h"
#include "features/store/presentation/bloc/orders_bloc.h"
#include "features/store/presentation/bloc/products_bloc.h"
#include "features/store/presentation/bloc/shop_bloc.h"
#include "features/store/presentation/bloc/wishlist_bloc.h"
#include "features/store/store_fixtures.h"
#include "features/store/store_registrations.h"
#include "features/store/store_stack.h"
#include "injection/service_registry.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::store;
using backend::Reply;
using test::kCategories;
using test::kOrders;
using test::kProducts;
using test::StoreStack;

namespace {

// Ids and prices count up together from one, so pN costs N: a count of 3 gives p1 at 1, p2 at 2
// and p3 at 3. An expected price order can thus be read off the ids.
Json productsJson(int count) {
  Json list = Json::array();
  for (int i = 1; i <= count; ++i) list.push_back(test::storeProduct("p" + std::to_string(i), i));
  return list;
}

// The shop tests count on exactly these two categories, and kBooks below repeats the second one.
Json categoriesJson() {
  return Json::array({Json{{"id", "c1"}, {"name", "Coins"}, {"slug", "coins"}},
                      Json{{"id", "c2"}, {"name", "Books"}, {"slug", "books"}}});
}

// Builds the entity by parsing a server-style product, so its fields come through the same
// conversion as a downloaded one. With the default wallet type and the fixture's currency the
// product lands in the checkout group SPOT-USD.
ProductEntity entity(const std::string& id, double price = 10, const std::string& walletType = "SPOT") {
  return ProductModel::fromJson(test::storeProduct(id, price, walletType)).toEntity();
}

// Keeps the list's order and repeats, so one text comparison checks which products are there, in
// what order and how often. An empty list gives an empty string.
QString ids(const QList<ProductEntity>& products) {
  QStringList list;
  for (const ProductEntity& p : products) list << p.id;
  return list.join(',');
}

// Tests for each alternative in turn and leaves ShopLoaded for last: std::get throws if the state
// is something else, so a new kind of state needs its own branch above it.
QString describeShop(const ShopState& s) {
  if (std::holds_alternative<ShopInitial>(s)) return "Initial";
  if (std::holds_alternative<ShopLoading>(s)) return "Loading";
  if (const auto* e = std::get_if<ShopError>(&s)) return "Error(" + e->message + ")";
  const auto& l = std::get<ShopLoaded>(s);
  // Each flag brings its own leading space because it is joined straight to the sort name:
  // "featured" and " refreshing" give "featured refreshing", and with no flag the text ends in
  // "featured)".
  QString flags = l.isRefreshing ? " refreshing" : "";
  if (l.isLoadingProducts) flags += " loadingProducts";
  // The first "featured" in the text is a count of products; the fourth value is the sort order,
  // which can also read "featured". Sort and flags go in through one arg call, which fills both
  // places at once.
  return QStringLiteral("Loaded(%1 products, %2 featured, %3 categories, %4%5)")
      .arg(l.products.size())
      .arg(l.featuredProducts.size())
      .arg(l.categories.size())
      .arg(l.sortBy, flags);
}

// The loaded text has three parts: all products, the narrowed list, and the number of categories.
// "Loaded(p1,p2,p3 |  | 0 categories)" therefore means three products, an empty narrowed list and
// no categories yet.
QString describeProducts(const ProductsState& s) {
  if (std::holds_alternative<ProductsInitial>(s)) return "Initial";
  if (std::holds_alternative<ProductsLoading>(s)) return "Loading";
  if (const auto* e = std::get_if<ProductsError>(&s)) return "Error(" + e->message + ")";
  if (const auto* c = std::get_if<products::CategoriesLoaded>(&s))
    return QStringLiteral("CategoriesLoaded(%1)").arg(c->categories.size());
  if (const auto* c = std::get_if<products::CategoriesError>(&s)) return "CategoriesError(" + c->message + ")";
  const auto& l = std::get<ProductsLoaded>(s);
  return QStringLiteral("Loaded(%1 | %2 | %3 categories)")
      .arg(ids(l.products), ids(l.filteredProducts))
      .arg(l.categories.size());
}

// A cart line reads id, x, quantity, and the total follows the bar: two coins at 2.5 and one book
// at 4 give "Loaded(coinx2 bookx1 | 9 USD)". An empty cart still shows its total and currency.
QString describeCart(const CartState& s) {
  if (std::holds_alternative<CartInitial>(s)) return "Initial";
  if (std::holds_alternative<CartLoading>(s)) return "Loading";
  if (const auto* e = std::get_if<CartError>(&s)) return "Error(" + e->message + ")";
  const CartEntity& cart = std::get<CartLoaded>(s).cart;
  QStringList lines;
  for (const CartItemEntity& item : cart.items)
    lines << QStringLiteral("%1x%2").arg(item.product.id).arg(item.quantity);
  return QStringLiteral("Loaded(%1 | %2 %3)").arg(lines.join(' ')).arg(cart.total).arg(cart.currency);
}

// The error text includes the products that the error state carries, so a test can tell a failure
// that still shows the list, "... | p2,p3)", from one that shows none, "... | )".
QString describeWishlist(const WishlistState& s) {
  if (std::holds_alternative<WishlistInitial>(s)) return "Initial";
  if (std::holds_alternative<WishlistLoading>(s)) return "Loading";
  if (const auto* e = std::get_if<WishlistError>(&s)) return "Error(" + e->message + " | " + ids(e->products) + ")";
  return "Loaded(" + ids(std::get<WishlistLoaded>(s).products) + ")";
}

// A group appears as its key alone until a wallet is chosen, then as key=wallet id, such as
// "SPOT-USD=w-spot". The general error and the coupon error are independent and can both follow,
// in that order.
QString describeCheckout(const CheckoutState& s) {
  if (std::holds_alternative<CheckoutInitial>(s)) return "Initial";
  if (std::holds_alternative<CheckoutLoading>(s)) return "Loading";
  if (std::holds_alternative<CheckoutProcessing>(s)) return "Processing";
  if (const auto* e = std::get_if<CheckoutError>(&s)) return "Error(" + e->failure.message() + ")";
  if (const auto* p = std::get_if<CheckoutPlaced>(&s)) return QStringLiteral("Placed(%1)").arg(p->orders.size());
  const auto& l = std::get<CheckoutLoaded>(s);
  QStringList groups;
  // Groups come out in the map's own iteration order, and the expected texts rely on ECO-BTC
  // standing before SPOT-USD.
  for (auto it = l.cartByWallet.cbegin(); it != l.cartByWallet.cend(); ++it)
    groups << it.key() + (it->selectedWallet ? "=" + it->selectedWallet->id : QString());
  QString text = "Loaded(" + groups.join(' ');
  if (l.error) text += " | " + *l.error;
  if (l.couponError) text += " | coupon: " + *l.couponError;
  return text + ")";
}

// Four products of the store front's tests: p2 and p4 in Books (c2), p4 a stamp.
Json shopProducts() {
  Json list = productsJson(4);
  // Indexes count from zero and ids from one, so entries 1 and 3 are p2 and p4. The other two keep
  // the fixture's category, which leaves Books with exactly two products.
  list[1]["categoryId"] = "c2";
  list[3]["categoryId"] = "c2";
  list[3]["name"] = "Rare stamp";
  return list;
}

// A store front over a backend serving `products` and the two categories.
std::unique_ptr<ShopBloc> makeShop(StoreStack& stack, const Json& products) {
  // A reply set with on stays in force for repeated requests until another on for the same path
  // replaces it. Tests use this to change what a later reload finds.
  stack.backend.server.on("GET", kProducts, Reply::json(products));
  stack.backend.server.on("GET", kCategories, Reply::json(categoriesJson()));
  return std::make_unique<ShopBloc>(std::make_shared<GetProductsUseCase>(stack.repository),
                                    std::make_shared<GetCategoriesUseCase>(stack.repository),
                                    std::make_shared<GetProductsByCategoryUseCase>(stack.repository));
}

// Selecting this category must match the served data: its id c2 is the categoryId that
// shopProducts gives to p2 and p4.
const CategoryEntity kBooks{"c2", "Books", "books", {}, {}};

QString storedWishlist(const StoreStack& stack) {
  // The placeholder keeps a key that was never written apart from an empty wishlist, which is
  // stored as "[]".
  return stack.preferences->getString(kWishlistKey).value_or("<none>");
}

// Gives the product in the wishlist's stored form, not the server's. Tests start from this
// readable item and spoil one field to see how the reader takes it.
Json wishlistItem(const std::string& id) {
  return wishlist::productJson(entity(id));
}

}  // namespace

// Runs once below and once above the limit of eight featured products: 5 products feature min(5,
// 8) = 5, and 30 products feature 8.
void StoreStateTest::shopLoadsProductsThenCategoriesAndFeaturesTheFirstEight() {
  for (int count : {5, 30}) {
    // A new stack for each count starts the server's request log afresh, so the check for exactly
    // two requests holds in both rounds.
    StoreStack stack;
    stack.backend.server.on("GET", kProducts, Reply::json(productsJson(count)));
    stack.backend.server.on("GET", kCategories, Reply::json(categoriesJson()));
    ShopBloc shop(std::make_shared<GetProductsUseCase>(stack.repository),
                  std::make_shared<GetCategoriesUseCase>(stack.repository),
                  std::make_shared<GetProductsByCategoryUseCase>(stack.repository));
    test::StateRecorder recorder(shop, describeShop);
    shop.add(ShopLoadRequested{});
    QVERIFY(recorder.waitIdle());
    const QString loaded =
        QStringLiteral("Loaded(%1 products, %2 featured, 2 categories, featured)").arg(count).arg(std::min(count, 8));
    QCOMPARE(recorder.take(), QStringList({"Loading", loaded}));
    const auto& state = std::get<ShopLoaded>(shop.state());
    // mid stops at the end of a shorter list, so the same expression covers both rounds. It also
    // proves that the featured products are the first ones in server order.
    QCOMPARE(ids(state.featuredProducts), ids(state.products.mid(0, 8)));
    // Products first, then categories, each once.
    const auto requests = stack.backend.server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, kProducts);
    QCOMPARE(requests[1].path, kCategories);
  }
}

// Products arrive but categories fail, and the load as a whole must then end in an error.
void StoreStateTest::shopShowsTheCategoriesFailure() {
  StoreStack stack;
  stack.backend.server.on("GET", kProducts, Reply::json(productsJson(3)));
  stack.backend.server.on("GET", kCategories, Reply::json(Json{{"message", "down"}}, 500));
  // Asks the use case directly under the same failing reply, to learn the message that the bloc
  // should show. The test thus checks that the text is passed on unchanged without fixing its
  // wording here.
  const auto expected = test::await(GetCategoriesUseCase(stack.repository).call({}));
  QVERIFY(!expected);
  ShopBloc shop(std::make_shared<GetProductsUseCase>(stack.repository),
                std::make_shared<GetCategoriesUseCase>(stack.repository),
                std::make_shared<GetProductsByCategoryUseCase>(stack.repository));
  test::StateRecorder recorder(shop, describeShop);
  shop.add(ShopLoadRequested{});
  QVERIFY(recorder.waitIdle());
  // No loaded state appears between the two, although the products were answered: a shop without
  // its categories is not shown.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(" + expected.error().message() + ")"}));
}

// Walks one shop through a failed load, a good load, a failed refresh and a good refresh. The
// request counts are totals over the whole test.
void StoreStateTest::shopRefreshKeepsTheStateOnFailureAndWaitsForALoadedState() {
  StoreStack stack;
  auto& server = stack.backend.server;
  server.on("GET", kProducts, Reply::json(productsJson(10)));
  server.on("GET", kCategories, Reply::json(Json{{"message", "down"}}, 500));
  ShopBloc shop(std::make_shared<GetProductsUseCase>(stack.repository),
                std::make_shared<GetCategoriesUseCase>(stack.repository),
                std::make_shared<GetProductsByCategoryUseCase>(stack.repository));
  test::StateRecorder recorder(shop, describeShop);

  // While loading and in the error state a refresh asks for nothing.
  shop.add(ShopLoadRequested{});
  // This refresh is added straight after the load, with no wait, so it meets the loading state;
  // the one further down meets the error state.
  shop.add(ShopRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(std::holds_alternative<ShopError>(shop.state()));
  shop.add(ShopRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  // The single request belongs to the load. Either refresh would have raised the count to two had
  // it reached the server.
  QCOMPARE(server.countTo(kProducts), 1);

  server.on("GET", kCategories, Reply::json(categoriesJson()));
  shop.add(ShopLoadRequested{});
  QVERIFY(recorder.waitIdle());
  // A copy rather than a reference, because the refresh replaces the bloc's state and the old one
  // is needed for the comparison afterwards.
  const ShopState before = shop.state();
  recorder.take();

  // A refresh whose request fails ends where it began; the categories are not asked again.
  server.on("GET", kProducts, Reply::json(Json{{"message", "down"}}, 500));
  shop.add(ShopRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  // A refresh keeps the products on screen and only raises a flag. When the request fails the flag
  // is lowered again, and no error state replaces the list.
  QCOMPARE(recorder.take(), QStringList({"Loaded(10 products, 8 featured, 2 categories, featured refreshing)",
                                         "Loaded(10 products, 8 featured, 2 categories, featured)"}));
  // The text above leaves out fields such as the product details, so the whole state is compared
  // as well.
  QVERIFY(shop.state() == before);

  server.on("GET", kProducts, Reply::json(productsJson(4)));
  shop.add(ShopRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take().last(), QStringLiteral("Loaded(4 products, 4 featured, 2 categories, featured)"));
  // Two loads make two category requests. The refreshes add none, as they reload products only.
  QCOMPARE(server.countTo(kCategories), 2);
}

// Follows one shop through a category, then a sort, then a search, checking after each step which
// earlier choices are kept and which are dropped.
void StoreStateTest::shopCategorySearchAndSortReloadTheProducts() {
  StoreStack stack;
  const auto holder = makeShop(stack, shopProducts());
  ShopBloc& shop = *holder;
  test::StateRecorder recorder(shop, describeShop);
  // Nothing happens before the store front has loaded.
  shop.add(ShopSortChanged{"price_desc"});
  shop.add(ShopCategorySelected{kBooks});
  QVERIFY(recorder.waitIdle());
  // No state at all was recorded, so events that come too early are ignored rather than answered
  // with an error.
  QVERIFY(recorder.take().isEmpty());

  shop.add(ShopLoadRequested{});
  QVERIFY(recorder.waitIdle());
  recorder.take();
  shop.add(ShopCategorySelected{kBooks});
  QVERIFY(recorder.waitIdle());
  // The sort asked for before loading was not saved up: the order is still "featured" here. The
  // old list stays visible under the loading flag, and the featured products are then taken from
  // the narrowed list, 2 of 2.
  QCOMPARE(recorder.take(), QStringList({"Loaded(4 products, 4 featured, 2 categories, featured loadingProducts)",
                                         "Loaded(2 products, 2 featured, 2 categories, featured)"}));
  QCOMPARE(ids(std::get<ShopLoaded>(shop.state()).products), QStringLiteral("p2,p4"));

  shop.add(ShopSortChanged{"price_desc"});
  QVERIFY(recorder.waitIdle());
  const auto& sorted = std::get<ShopLoaded>(shop.state());
  // Sorting keeps the chosen category. Within Books, p4 at 4 now stands before p2 at 2.
  QCOMPARE(ids(sorted.products), QStringLiteral("p4,p2"));
  QCOMPARE(sorted.sortBy, QStringLiteral("price_desc"));
  QVERIFY(!sorted.isLoadingProducts);

  // A search spans the whole store.
  shop.add(ShopSearchChanged{"stamp"});
  QVERIFY(recorder.waitIdle());
  const auto& found = std::get<ShopLoaded>(shop.state());
  QCOMPARE(ids(found.products), QStringLiteral("p4"));
  // Books was still selected when the search came in, and the search clears it. A search text and
  // a category are therefore not combined.
  QVERIFY(!found.selectedCategory);
  QCOMPARE(found.searchQuery, QStringLiteral("stamp"));
}

// Each row names a view by category, search text and sort, with the ids expected after the
// refresh. By then p5 has joined: price 5, in Books, named "Stamp album". An empty search means
// that no search is made.
void StoreStateTest::shopRefreshReloadsTheViewItShows_data() {
  QTest::addColumn<bool>("inBooks");
  QTest::addColumn<QString>("search");
  QTest::addColumn<QString>("sort");
  QTest::addColumn<QString>("shown");
  // Books then holds p2, p4 and p5 at 2, 4 and 5, which gives p5, p4, p2 from high to low.
  QTest::newRow("a category by price, high to low") << true << QString() << "price_desc"
                                                    << "p5,p4,p2";
  QTest::newRow("a category in the server's order") << true << QString() << "featured"
                                                    << "p2,p4,p5";
  // The lower-case search finds "Rare stamp" and "Stamp album", so matching ignores case.
  QTest::newRow("a search") << false << "stamp"
                            << "featured"
                            << "p4,p5";
  // "Rare stamp" comes before "Stamp album" by name, so the result equals the server's order in
  // the row above.
  QTest::newRow("a search by name") << false << "stamp"
                                    << "name"
                                    << "p4,p5";
  QTest::newRow("the whole store by price") << false << QString() << "price_desc"
                                            << "p5,p4,p3,p2,p1";
}

// Pulled to refresh, the store front shows the new list of the view it names
// (its category, search and sort), with a product added since among the rest.
void StoreStateTest::shopRefreshReloadsTheViewItShows() {
  QFETCH(bool, inBooks);
  QFETCH(QString, search);
  QFETCH(QString, sort);
  QFETCH(QString, shown);
  StoreStack stack;
  Json list = shopProducts();
  const auto holder = makeShop(stack, list);
  ShopBloc& shop = *holder;
  test::StateRecorder recorder(shop, describeShop);
  shop.add(ShopLoadRequested{});
  QVERIFY(recorder.waitIdle());
  // No row sets both a search and a category, since a search clears the category and the order of
  // these two events would then decide the view.
  if (!search.isEmpty()) shop.add(ShopSearchChanged{search});
  if (inBooks) shop.add(ShopCategorySelected{kBooks});
  // The view's own reload has to finish before the sort is changed, so that the sort starts from
  // the list it is meant to order.
  QVERIFY(recorder.waitIdle());
  shop.add(ShopSortChanged{sort});
  QVERIFY(recorder.waitIdle());
  // Copied before the refresh, because the state is replaced and the old category and search are
  // compared with the new ones below.
  const ShopLoaded view = std::get<ShopLoaded>(shop.state());
  recorder.take();

  // A stamp album of the same category comes in after the view was chosen.
  Json product = test::storeProduct("p5", 5);
  product["categoryId"] = "c2";
  product["name"] = "Stamp album";
  list.push_back(product);
  stack.backend.server.on("GET", kProducts, Reply::json(list));
  shop.add(ShopRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  const QStringList states = recorder.take();
  // Exactly two states: the old list marked as refreshing, then the finished view. An unfiltered
  // or unsorted list must not flash up in between.
  QCOMPARE(states.size(), 2);
  QVERIFY2(states.first().endsWith(" refreshing)"), qPrintable(states.first()));
  const auto& refreshed = std::get<ShopLoaded>(shop.state());
  QCOMPARE(ids(refreshed.products), shown);
  QCOMPARE(refreshed.selectedCategory, view.selectedCategory);
  QCOMPARE(refreshed.searchQuery, view.searchQuery);
  QCOMPARE(refreshed.sortBy, sort);
  QCOMPARE(refreshed.categories.size(), 2);
  QVERIFY(!refreshed.isRefreshing && !refreshed.isLoadingProducts);
}

// A refresh still out when the trader picks another category: its late answer
// never replaces the category's products, and the refresh ends.
void StoreStateTest::shopRefreshOvertakenByAnotherViewIsDropped() {
  StoreStack stack;
  auto& server = stack.backend.server;
  const auto holder = makeShop(stack, shopProducts());
  ShopBloc& shop = *holder;
  test::StateRecorder recorder(shop, describeShop);
  shop.add(ShopLoadRequested{});
  QVERIFY(recorder.waitIdle());

  // An enqueued reply is used once, ahead of the standing one. The refresh gets these six
  // products, held back until released, while the next product request gets the usual four.
  server.enqueue("GET", kProducts, Reply::json(productsJson(6)).heldBack());
  shop.add(ShopRefreshRequested{});
  // The count includes the first load: request 1 is the load, 2 the refresh, 3 the category.
  // Waiting for the second makes sure that the refresh, not the category, takes the held reply.
  QVERIFY(server.waitForRequests(2, 5000, kProducts));
  shop.add(ShopCategorySelected{kBooks});
  QVERIFY(server.waitForRequests(3, 5000, kProducts));
  // The category's products have to show while the refresh is still unanswered; only then is the
  // late reply let go, which fixes the order of the two answers.
  QVERIFY(test::waitUntil([&] { return ids(std::get<ShopLoaded>(shop.state()).products) == "p2,p4"; }));
  // A result of one confirms that the refresh was still waiting at this point. Without that the
  // test would not cover a late answer.
  QCOMPARE(server.releaseHeld(), 1);
  QVERIFY(recorder.waitIdle());
  const auto& shown = std::get<ShopLoaded>(shop.state());
  QCOMPARE(ids(shown.products), QStringLiteral("p2,p4"));
  QCOMPARE(shown.selectedCategory->id, QStringLiteral("c2"));
  // Dropping the late answer must still lower the refreshing flag, or the shop would look busy
  // from then on.
  QVERIFY(!shown.isRefreshing && !shown.isLoadingProducts);
}

// The categories event behaves differently depending on the state it meets, so it is sent before
// the products are loaded, after that, and with a failing server.
void StoreStateTest::productListLoadsCategoriesWithoutDroppingProducts() {
  StoreStack stack;
  stack.backend.server.on("GET", kProducts, Reply::json(productsJson(3)));
  stack.backend.server.on("GET", kCategories, Reply::json(categoriesJson()));
  ProductsBloc list(std::make_shared<GetProductsUseCase>(stack.repository),
                    std::make_shared<GetCategoriesUseCase>(stack.repository));
  test::StateRecorder recorder(list, describeProducts);

  list.add(products::LoadCategoriesRequested{});
  QVERIFY(recorder.waitIdle());
  // With no products loaded the categories get a state of their own, and no loading state comes
  // before it.
  QCOMPARE(recorder.take(), QStringList({"CategoriesLoaded(2)"}));

  list.add(LoadProductsRequested{});
  QVERIFY(recorder.waitIdle());
  // Loading products starts afresh: the two categories fetched a moment ago are not carried over,
  // hence "0 categories".
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(p1,p2,p3 |  | 0 categories)"}));
  list.add(products::LoadCategoriesRequested{});
  QVERIFY(recorder.waitIdle());
  // Now that products are loaded, the categories join them in the same state and the products
  // stay.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(p1,p2,p3 |  | 2 categories)"}));

  stack.backend.server.on("GET", kCategories, Reply::json(Json{{"message", "down"}}, 500));
  list.add(products::LoadCategoriesRequested{});
  QVERIFY(recorder.waitIdle());
  const QStringList failed = recorder.take();
  QCOMPARE(failed.size(), 2);
  // Only the beginning is compared, as the rest of the text comes from the failure.
  QVERIFY(failed[1].startsWith("CategoriesError("));
}

// Checks which list an event changes. Without a filter or search a sort orders the full list; with
// one it orders the narrowed list and leaves the full list alone.
void StoreStateTest::productListSortsSearchesAndFiltersOnlyWhenLoaded() {
  StoreStack stack;
  // The prices 30, 10 and 20 put the products in a different order by price than by name, so the
  // sorts can be told apart.
  Json answer = Json::array({test::storeProduct("a", 30), test::storeProduct("b", 10), test::storeProduct("c", 20)});
  answer[1]["categoryId"] = "c2";
  // The category is changed both in the flat field and in the nested object, so that b belongs to
  // c2 whichever of them is read.
  answer[1]["category"]["id"] = "c2";
  answer[2]["description"] = "A shiny COIN";
  answer[0]["createdAt"] = "2024-01-01T00:00:00Z";
  answer[1]["createdAt"] = "2024-06-01T00:00:00Z";
  // A product without a creation date has to find its place in the newest-first order too.
  answer[2]["createdAt"] = nullptr;
  stack.backend.server.on("GET", kProducts, Reply::json(answer));
  ProductsBloc list(std::make_shared<GetProductsUseCase>(stack.repository),
                    std::make_shared<GetCategoriesUseCase>(stack.repository));
  test::StateRecorder recorder(list, describeProducts);
  list.add(SortProducts{SortOption::priceLowToHigh});
  list.add(SearchProducts{"coin"});
  list.add(FilterProductsByCategory{"c2"});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());

  list.add(LoadProductsRequested{});
  QVERIFY(recorder.waitIdle());
  recorder.take();
  list.add(SortProducts{SortOption::priceLowToHigh});
  list.add(SortProducts{SortOption::priceHighToLow});
  list.add(SortProducts{SortOption::newest});
  list.add(SortProducts{SortOption::name});
  QVERIFY(recorder.waitIdle());
  // By price upwards: b 10, c 20, a 30, and downwards the reverse. Newest first gives b from June,
  // a from January, then c, which has no date, at the end. By name gives a, b, c.
  QCOMPARE(recorder.take(), QStringList({"Loaded(b,c,a |  | 0 categories)", "Loaded(a,c,b |  | 0 categories)",
                                         "Loaded(b,a,c |  | 0 categories)", "Loaded(a,b,c |  | 0 categories)"}));

  // Filter and search narrow the products; a sort then orders the narrowed list.
  list.add(FilterProductsByCategory{"c1"});
  list.add(SortProducts{SortOption::priceLowToHigh});
  list.add(SearchProducts{"coin"});
  list.add(FilterProductsByCategory{"all"});
  QVERIFY(recorder.waitIdle());
  // Filtering by c1 keeps a and c. Price order turns them into c at 20 and a at 30, while the full
  // list on the left stays a, b, c. The search for "coin" matches only the description of c, in
  // another case. "all" lifts the category, yet the search still holds, so c remains alone.
  QCOMPARE(recorder.take(), QStringList({"Loaded(a,b,c | a,c | 0 categories)", "Loaded(a,b,c | c,a | 0 categories)",
                                         "Loaded(a,b,c | c | 0 categories)", "Loaded(a,b,c | c | 0 categories)"}));
  QCOMPARE(ids(std::get<ProductsLoaded>(list.state()).filteredProducts), QStringLiteral("c"));
}

// Covers the category list and the products of one category. The first bloc is watched through its
// count of running handlers instead of a recorder.
void StoreStateTest::categoriesLoadSearchAndOneCategorysProducts() {
  StoreStack stack;
  stack.backend.server.on("GET", kCategories, Reply::json(Json::array()));
  CategoriesBloc categoriesBloc(std::make_shared<GetCategoriesUseCase>(stack.repository));
  categoriesBloc.add(SearchCategoriesRequested{"co"});
  // The early search leaves no handler running and no new state, so it is over by the time add
  // returns.
  QVERIFY(categoriesBloc.runningHandlers() == 0);
  QVERIFY(std::holds_alternative<CategoriesInitial>(categoriesBloc.state()));

  categoriesBloc.add(categories::LoadCategoriesRequested{});
  QTRY_VERIFY(categoriesBloc.runningHandlers() == 0);
  // An empty answer counts as loaded with no categories, not as a failure.
  QVERIFY(categoriesBloc.state() == CategoriesState(categories::CategoriesLoaded{}));

  stack.backend.server.on("GET", kCategories, Reply::json(categoriesJson()));
  categoriesBloc.add(categories::LoadCategoriesRequested{});
  QTRY_VERIFY(categoriesBloc.runningHandlers() == 0);
  categoriesBloc.add(SearchCategoriesRequested{"BOO"});
  // The search works on the categories already held, without a request, so its result can be read
  // directly after add.
  const auto& found = std::get<categories::CategoriesLoaded>(categoriesBloc.state());
  // The full list is kept beside the matches, so a later search can start from both categories
  // again. "BOO" finds Books whatever the case.
  QCOMPARE(found.categories.size(), 2);
  QCOMPARE(found.filteredCategories.size(), 1);
  QCOMPARE(found.filteredCategories[0].id, QStringLiteral("c2"));

  Json answer = productsJson(3);
  // Moves p3 out of the category that the other two products share, so that asking for c2 must
  // return p3 alone.
  answer[2]["categoryId"] = "c2";
  stack.backend.server.on("GET", kProducts, Reply::json(answer));
  CategoryProductsBloc categoryProducts(std::make_shared<GetProductsByCategoryUseCase>(stack.repository));
  // The return type is spelled out because some branches return a plain literal and others a
  // QString, from which the compiler could not deduce one type.
  test::StateRecorder recorder(categoryProducts, [](const CategoryProductsState& s) -> QString {
    if (std::holds_alternative<CategoryProductsLoading>(s)) return "Loading";
    if (const auto* l = std::get_if<CategoryProductsLoaded>(&s)) return "Loaded(" + ids(l->products) + ")";
    if (const auto* e = std::get_if<CategoryProductsError>(&s)) return "Error(" + e->message + ")";
    return "Initial";
  });
  categoryProducts.add(LoadCategoryProductsRequested{"c2"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(p3)"}));
}

// Takes a cart through loading, adding, changing, removing and clearing, with a second bloc to
// show that the stored cart, not a bloc's state, is what lasts.
void StoreStateTest::cartLoadsChangesAndClears() {
  StoreStack stack;
  // Blocs made here share the repository and the stored cart, but each holds its own state.
  auto makeCart = [&] {
    return std::make_unique<CartBloc>(std::make_shared<GetCartUseCase>(stack.repository),
                                      std::make_shared<AddToCartUseCase>(stack.repository),
                                      std::make_shared<UpdateCartItemQuantityUseCase>(stack.repository),
                                      std::make_shared<RemoveFromCartUseCase>(stack.repository),
                                      std::make_shared<ClearCartUseCase>(stack.repository));
  };
  auto cart = makeCart();
  test::StateRecorder recorder(*cart, describeCart);
  // Nothing stored and a corrupt cart both load as the empty cart.
  cart->add(LoadCartRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded( | 0 USD)"}));
  // Overwrites the stored cart behind the repository's back with text that cannot be parsed. The
  // load must treat it like a missing cart instead of ending in an error.
  stack.preferences->setString(kCartKey, "{not json");
  cart->add(LoadCartRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded( | 0 USD)"}));

  const ProductEntity coin = entity("coin", 2.5);
  cart->add(AddToCartRequested{coin, 2});
  QVERIFY(recorder.waitIdle());
  cart->add(AddToCartRequested{entity("book", 4), 1});
  QVERIFY(recorder.waitIdle());
  // Two coins at 2.5 make 5, and the book at 4 brings the total to 9. Adding goes straight to the
  // new cart, without the loading state that changing and removing show.
  QCOMPARE(recorder.take(), QStringList({"Loaded(coinx2 | 5 USD)", "Loaded(coinx2 bookx1 | 9 USD)"}));
  // A copy of the line as it stood with two coins. It is used again for the removal, after the
  // quantity has become 4, which shows that a line is found even when the quantity handed in is
  // out of date.
  const CartItemEntity line = std::get<CartLoaded>(cart->state()).cart.items[0];
  cart->add(UpdateCartItemQuantityRequested{line, 4});
  QVERIFY(recorder.waitIdle());
  cart->add(RemoveFromCartRequested{line});
  QVERIFY(recorder.waitIdle());
  // Four coins at 2.5 and one book at 4 make 10 + 4 = 14. Without the coins 4 is left.
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Loaded(coinx4 bookx1 | 14 USD)", "Loading", "Loaded(bookx1 | 4 USD)"}));

  // A new holder loads what was stored; clearing leaves nothing for a later load.
  auto again = makeCart();
  again->add(LoadCartRequested{});
  // No recorder watches this bloc, so the test runs the event loop until the handler has ended
  // before it reads the state.
  QTRY_VERIFY(again->runningHandlers() == 0);
  QCOMPARE(describeCart(again->state()), QStringLiteral("Loaded(bookx1 | 4 USD)"));
  again->add(ClearCartRequested{});
  QTRY_VERIFY(again->runningHandlers() == 0);
  QCOMPARE(describeCart(again->state()), QStringLiteral("Loaded( | 0 USD)"));
  // Clearing removes the key itself; it does not store an empty cart in its place.
  QVERIFY(!stack.preferences->containsKey(kCartKey));
  cart->add(LoadCartRequested{});
  QVERIFY(recorder.waitIdle());
  // The first bloc still held the book in its state. Loading again reads the store, where the
  // other bloc's clearing has taken effect.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded( | 0 USD)"}));
}

// Covers a preferences store that refuses both ways of changing the cart: removing it and saving
// it.
void StoreStateTest::cartClearThatFailsEndsInAnError() {
  StoreStack stack;
  CartBloc cart(
      std::make_shared<GetCartUseCase>(stack.repository), std::make_shared<AddToCartUseCase>(stack.repository),
      std::make_shared<UpdateCartItemQuantityUseCase>(stack.repository),
      std::make_shared<RemoveFromCartUseCase>(stack.repository), std::make_shared<ClearCartUseCase>(stack.repository));
  test::StateRecorder recorder(cart, describeCart);
  // A cart is stored first, while writes still work, so that the clear has a key to remove.
  stack.preferences->setString(kCartKey, "{}");
  stack.preferences->failWrites = true;
  cart.add(ClearCartRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Error(the preferences store could not remove \"ECOMMERCE_CART\")"}));
  // Adding to a cart the store cannot save reports it too.
  cart.add(AddToCartRequested{entity("coin"), 1});
  QVERIFY(recorder.waitIdle());
  // value(0) gives an empty string if no state was recorded, so a silent bloc fails this check
  // instead of causing a read past the end of the list.
  QVERIFY(recorder.take().value(0).startsWith("Error(Failed to save cart: "));
}

// Each row pairs stored JSON with the ids that should load. Several rows set a good p2 beside one
// damaged item and still expect nothing: a list with an unreadable item is not shown in part.
void StoreStateTest::wishlistReadsOnlyWhollyReadableLists_data() {
  QTest::addColumn<Json>("stored");
  QTest::addColumn<QString>("loaded");
  const Json good = wishlistItem("p1");
  QTest::newRow("two products") << Json::array({good, wishlistItem("p2")}) << "p1,p2";
  QTest::newRow("fractional stock") << Json::array({wishlistItem("p2"),
                                                    [&] {
                                                      // Works on a copy, so that the shared good item
                                                      // stays whole for the rows that follow.
                                                      Json j = good;
                                                      j["inventoryQuantity"] = 2.5;
                                                      return j;
                                                    }()})
                                    << "";
  // Written as text because the point is how the number is spelled: the JSON library reads 2.0 as
  // a floating-point number, not an integer, and the reader refuses it although the value is
  // whole.
  QTest::newRow("stock written as 2.0") << Json::parse(R"([{"id":"p","name":"n","slug":"s","price":1,"currency":"USD",
      "image":null,"inventoryQuantity":2.0,"status":true,"description":"d","shortDescription":"s"}])")
                                        << "";
  QTest::newRow("no slug") << Json::array({wishlistItem("p2"),
                                           [&] {
                                             // Here the field is missing altogether, not of the
                                             // wrong type.
                                             Json j = good;
                                             j.erase("slug");
                                             return j;
                                           }()})
                           << "";
  QTest::newRow("not objects") << Json::array({1, 2}) << "";
  QTest::newRow("an object") << Json{{"id", "p1"}} << "";
}

// Loads each stored list through the bloc. Unreadable content must look like an empty wishlist,
// with no error state.
void StoreStateTest::wishlistReadsOnlyWhollyReadableLists() {
  QFETCH(Json, stored);
  QFETCH(QString, loaded);
  StoreStack stack;
  WishlistBloc wishlistBloc(stack.preferences);
  test::StateRecorder recorder(wishlistBloc, describeWishlist);
  wishlistBloc.add(LoadWishlistRequested{});
  // Nothing is stored yet, so this is the plain empty case. The states are taken without waiting
  // because the wishlist bloc has finished its work when add returns.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded()"}));

  const QString text = QString::fromStdString(stored.dump());
  stack.preferences->setString(kWishlistKey, text);
  wishlistBloc.add(LoadWishlistRequested{});
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(" + loaded + ")"}));
  // Loading must leave the stored text exactly as it was, above all where it could not be read.
  QCOMPARE(storedWishlist(stack), text);
}

// Follows the wishlist through its changes, checking the stored text as well as the states, since
// the store is what the next load reads.
void StoreStateTest::wishlistAddsRemovesAndClears() {
  StoreStack stack;
  WishlistBloc wishlistBloc(stack.preferences);
  test::StateRecorder recorder(wishlistBloc, describeWishlist);

  // Removing from an empty wishlist stores an empty list.
  wishlistBloc.add(RemoveFromWishlistRequested{entity("p1")});
  // A change shows the new list directly; only a load announces itself with a loading state first.
  QCOMPARE(recorder.take(), QStringList({"Loaded()"}));
  QCOMPARE(storedWishlist(stack), QStringLiteral("[]"));

  // Wallet type and product type both differ from what the reader falls back to or the fixture
  // gives, so the stored text below proves that they are written.
  ProductEntity eco = entity("p2", 7, "ECO");
  eco.type = ProductType::downloadable;
  for (const ProductEntity& p : {entity("p1"), eco, entity("p3")}) wishlistBloc.add(AddToWishlistRequested{p});
  QCOMPARE(recorder.take(), QStringList({"Loaded(p1)", "Loaded(p1,p2)", "Loaded(p1,p2,p3)"}));
  // The same product again changes nothing and stores nothing.
  stack.preferences->failWrites = true;
  // The same id under another name: a product counts as already listed by its id alone. With
  // writes refused, an attempt to save would bring an error state, and the next take would find
  // it.
  ProductEntity renamed = entity("p1");
  renamed.name = "Renamed";
  wishlistBloc.add(AddToWishlistRequested{renamed});
  stack.preferences->failWrites = false;
  QCOMPARE(std::get<WishlistLoaded>(wishlistBloc.state()).products.size(), 3);

  wishlistBloc.add(RemoveFromWishlistRequested{entity("p1")});
  QCOMPARE(recorder.take(), QStringList({"Loaded(p2,p3)"}));
  const Json stored = Json::parse(storedWishlist(stack).toStdString());
  // Fixes the stored form in full: the order of the keys, the price written as 7.0, the missing
  // image as null, and the wallet type in lower case although it was given as "ECO".
  QCOMPARE(test::dumped(stored[0]),
           QStringLiteral(R"({"id":"p2","name":"Product p2","slug":"product-p2","price":7.0,"currency":"USD",)"
                          R"("image":null,"inventoryQuantity":5,"status":true,"description":"About p2",)"
                          R"("shortDescription":"Short p2","type":"downloadable","walletType":"eco"})"));
  QCOMPARE(QString::fromStdString(stored[1]["id"].get<std::string>()), QStringLiteral("p3"));

  // Stored value names are compared exactly.
  Json shouted = stored;
  // "PHYSICAL" and "FIAT" match no stored name, while the lower-case values of the second product
  // do.
  shouted[0]["type"] = "PHYSICAL";
  shouted[0]["walletType"] = "FIAT";
  shouted[1]["type"] = "physical";
  shouted[1]["walletType"] = "futures";
  stack.preferences->setString(kWishlistKey, QString::fromStdString(shouted.dump()));
  wishlistBloc.add(LoadWishlistRequested{});
  const auto& read = std::get<WishlistLoaded>(wishlistBloc.state()).products;
  // A name that is not recognised falls back to a default and does not make the list unreadable:
  // downloadable for the type, spot for the wallet.
  QCOMPARE(read[0].type, ProductType::downloadable);
  QCOMPARE(read[0].walletType, WalletType::spot);
  QCOMPARE(read[1].type, ProductType::physical);
  QCOMPARE(read[1].walletType, WalletType::futures);
  // Category and creation date are not part of the stored form, so a product read back lacks them.
  QVERIFY(!read[0].categoryId && !read[0].createdAt);
  recorder.take();

  // A store that refuses: adding shows the stored list beside the message; clearing shows none.
  stack.preferences->failWrites = true;
  wishlistBloc.add(AddToWishlistRequested{entity("p9")});
  wishlistBloc.add(ClearWishlistRequested{});
  // The inner part of the message comes from the preferences store and names the key; the layers
  // above add their own prefixes in front of it.
  const QString cause = QStringLiteral("the preferences store could not save \"ecommerce_wishlist\"");
  QCOMPARE(
      recorder.take(),
      QStringList(
          {"Error(Failed to add to wishlist: Exception: Failed to save wishlist to storage: " + cause + " | p2,p3)",
           "Error(Failed to clear wishlist: Exception: Failed to save wishlist to storage: " + cause + " | )"}));

  stack.preferences->failWrites = false;
  wishlistBloc.add(ClearWishlistRequested{});
  QCOMPARE(storedWishlist(stack), QStringLiteral("[]"));
  wishlistBloc.add(LoadWishlistRequested{});
  // The clear gives the first empty list at once. The load that follows adds its own loading state
  // and finds the stored "[]".
  QCOMPARE(recorder.take(), QStringList({"Loaded()", "Loading", "Loaded()"}));
}

// A load shows an unreadable list as empty. If a change were then saved on top of that empty list,
// the stored products would be lost, so adding and removing must refuse.
void StoreStateTest::wishlistNeverOverwritesAnUnreadableList() {
  StoreStack stack;
  WishlistBloc wishlistBloc(stack.preferences);
  test::StateRecorder recorder(wishlistBloc, describeWishlist);
  Json bad = wishlistItem("p2");
  // Only the second item is damaged. The first is readable and is the one the removal asks for,
  // yet the list as a whole counts as unreadable.
  bad.erase("slug");
  const QString text = QString::fromStdString(Json::array({wishlistItem("p1"), bad}).dump());
  stack.preferences->setString(kWishlistKey, text);

  wishlistBloc.add(AddToWishlistRequested{entity("p3")});
  wishlistBloc.add(RemoveFromWishlistRequested{entity("p1")});
  const QStringList states = recorder.take();
  QCOMPARE(states.size(), 2);
  // The error carries no products, since none could be read. QVERIFY2 prints the recorded text if
  // the check fails.
  QVERIFY2(states[0].startsWith("Error(Failed to add to wishlist: ") && states[0].endsWith(" | )"),
           qPrintable(states[0]));
  // The message names the missing field, which tells a reader why the list was refused.
  QVERIFY2(states[1].startsWith("Error(Failed to remove from wishlist: ") && states[1].contains("slug"),
           qPrintable(states[1]));
  QCOMPARE(storedWishlist(stack), text);
  // Clearing still clears.
  wishlistBloc.add(ClearWishlistRequested{});
  // Clearing does not depend on what is stored, so it works here and gives the user a way out of
  // the unreadable list.
  QCOMPARE(storedWishlist(stack), QStringLiteral("[]"));
}

// Switches between the use cases and the bloc on one store, to show that each sees what the other
// has saved.
void StoreStateTest::wishlistUseCasesShareTheHoldersStorage() {
  StoreStack stack;
  QCOMPARE(test::await(GetWishlistUseCase(stack.repository).call({})).value().size(), 0);
  QVERIFY(test::await(AddToWishlistUseCase(stack.repository).call(entity("p1"))).has_value());
  QVERIFY(test::await(AddToWishlistUseCase(stack.repository).call(entity("p2"))).has_value());
  // p1 is already listed, so adding it again succeeds and returns the list unchanged, in its old
  // order.
  QCOMPARE(ids(test::await(AddToWishlistUseCase(stack.repository).call(entity("p1"))).value()),
           QStringLiteral("p1,p2"));
  WishlistBloc wishlistBloc(stack.preferences);
  wishlistBloc.add(LoadWishlistRequested{});
  QCOMPARE(describeWishlist(wishlistBloc.state()), QStringLiteral("Loaded(p1,p2)"));
  wishlistBloc.add(AddToWishlistRequested{entity("p3")});
  // The use case removes by id and works on the stored list, so it finds the p3 that the bloc has
  // just added: p1, p2, p3 without p2.
  QCOMPARE(ids(test::await(RemoveFromWishlistUseCase(stack.repository).call("p2")).value()), QStringLiteral("p1,p3"));
  QCOMPARE(ids(test::await(GetWishlistUseCase(stack.repository).call({})).value()), QStringLiteral("p1,p3"));

  // An unreadable stored list is reported and kept.
  stack.preferences->setString(kWishlistKey, "[{}]");
  // Reading the item without fields gives an empty list and no failure. Adding, which would have
  // to save over it, fails as a cache failure.
  QCOMPARE(test::await(GetWishlistUseCase(stack.repository).call({})).value().size(), 0);
  const auto refused = test::await(AddToWishlistUseCase(stack.repository).call(entity("p4")));
  QVERIFY(!refused && refused.error().kind() == Failure::Kind::Cache);
  QCOMPARE(storedWishlist(stack), QStringLiteral("[{}]"));
}

// Covers the order list with its status filter and then the detail view of a single order.
void StoreStateTest::ordersLoadFilterAndShowOne() {
  StoreStack stack;
  auto& server = stack.backend.server;
  OrdersBloc orders(std::make_shared<GetOrdersUseCase>(stack.repository));
  auto describe = [](const OrdersState& s) -> QString {
    if (std::holds_alternative<OrdersLoading>(s)) return "Loading";
    if (const auto* e = std::get_if<OrdersError>(&s)) return "Error(" + e->message + ")";
    if (const auto* l = std::get_if<OrdersLoaded>(&s))
      return QStringLiteral("Loaded(%1/%2)").arg(l->filteredOrders.size()).arg(l->orders.size());
    return "Initial";
  };
  test::StateRecorder recorder(orders, describe);
  orders.add(FilterOrdersRequested{OrderStatus::pending});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());

  // The reply is a success by status, but its data is a text where a list is expected; this must
  // end in an error, not in an empty list.
  server.on("GET", kOrders, Reply::json(Json{{"data", "none"}}));
  orders.add(LoadOrdersRequested{});
  QVERIFY(recorder.waitIdle());
  const QStringList failed = recorder.take();
  // The error is the second state, after the loading one. value(1) yields an empty string if it
  // never came.
  QVERIFY2(failed.value(1).startsWith("Error(Server error: "), qPrintable(failed.join(';')));

  server.on("GET", kOrders, Reply::json(Json::array()));
  orders.add(LoadOrdersRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(0/0)"}));

  // The status is written in different cases on purpose: "PENDING" and "pending" must count as the
  // same one.
  const Json list = Json::array({Json{{"id", "o1"}, {"status", "PENDING"}, {"totalAmount", 5}},
                                 Json{{"id", "o2"}, {"status", "shipped"}, {"totalAmount", 7}},
                                 Json{{"id", "o3"}, {"status", "pending"}, {"totalAmount", 9}}});
  server.on("GET", kOrders, Reply::json(list));
  orders.add(LoadOrdersRequested{});
  QVERIFY(recorder.waitIdle());
  orders.add(FilterOrdersRequested{OrderStatus::pending});
  orders.add(FilterOrdersRequested{OrderStatus::delivered});
  orders.add(FilterOrdersRequested{std::nullopt});
  QVERIFY(recorder.waitIdle());
  // Pending matches o1 and o3, so 2 of 3; delivered matches none; no status at all lifts the
  // filter. Each filter starts from the full list, as the return to 3 of 3 shows.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(3/3)", "Loaded(2/3)", "Loaded(0/3)", "Loaded(3/3)"}));

  OrderDetailBloc detail(std::make_shared<GetOrderByIdUseCase>(stack.repository));
  detail.add(LoadOrderDetailRequested{"o2"});
  QTRY_VERIFY(detail.runningHandlers() == 0);
  // Only the reply for the order list has been scripted, and o2 is found with it.
  QCOMPARE(std::get<OrderDetailLoaded>(detail.state()).order.status, OrderStatus::shipped);
  detail.add(LoadOrderDetailRequested{"o9"});
  QTRY_VERIFY(detail.runningHandlers() == 0);
  // o9 is not among the served orders, which gives a message of its own instead of a server error.
  QCOMPARE(std::get<OrderDetailError>(detail.state()).message, QStringLiteral("Order not found"));
}

namespace {

// A product paid from an ECO wallet in BTC.
ProductEntity btcCoin() {
  ProductEntity coin = entity("coin", 2, "ECO");
  // A currency of its own puts the coin into the group ECO-BTC, apart from the default products in
  // SPOT-USD, so that a cart with both needs two orders.
  coin.currency = "BTC";
  return coin;
}

// The four use cases share the stack's repository, so the checkout reads, and removes paid lines
// from, the same cart that the test fills.
std::unique_ptr<CheckoutBloc> checkoutOver(StoreStack& stack) {
  return std::make_unique<CheckoutBloc>(CheckoutUseCases{
      std::make_shared<GetCartUseCase>(stack.repository), std::make_shared<PlaceOrderUseCase>(stack.repository),
      std::make_shared<ClearCartUseCase>(stack.repository), std::make_shared<RemoveFromCartUseCase>(stack.repository)});
}

// Chooses a wallet for every group shown, places the order and waits for the outcome.
bool placeWithAWalletPerGroup(CheckoutBloc& checkout, test::StateRecorder<CheckoutBloc>& recorder) {
  // Points into the bloc's current state, so it is only good until the next event changes that
  // state.
  const auto* loaded = std::get_if<CheckoutLoaded>(&checkout.state());
  if (!loaded) return false;
  // The keys are copied out before the first event, because choosing a wallet replaces the state
  // that loaded points into.
  const QStringList groups = loaded->cartByWallet.keys();
  for (const QString& group : groups) checkout.add(WalletSelected{group, CheckoutWallet{"w-" + group, 10}});
  checkout.add(OrderPlaced{});
  // True means only that the bloc has come to rest. The order may have been placed or refused, and
  // the caller checks the recorded states for that.
  return recorder.waitIdle();
}

// The lines each order sent carried, in the order they were sent.
QStringList sentOrderLines(const StoreStack& stack) {
  QStringList sent;
  // Refused orders are in this list too, since the server records a request whatever it answers.
  for (const auto& request : stack.backend.server.requestsTo(kOrders)) sent << test::dumped(request.json()["items"]);
  return sent;
}

Reply placedOrder(int number) {
  return Reply::json(Json{{"id", "o" + std::to_string(number)}, {"status", "pending"}, {"totalAmount", 1}}, 201);
}

}  // namespace

// Three products in two groups must become two orders: the coin pays from ECO in BTC, while book
// and pen share SPOT in USD.
void StoreStateTest::checkoutPlacesOneOrderPerWalletGroup() {
  StoreStack stack;
  const ProductEntity coin = btcCoin();
  QVERIFY(test::await(stack.repository->addToCart(coin, 2)).has_value());
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  QVERIFY(test::await(stack.repository->addToCart(entity("pen", 1), 3)).has_value());
  // The counter lives inside the handler and survives from call to call, so the orders are
  // answered as o1, o2 and so on.
  stack.backend.server.on("POST", kOrders, [n = 0](const backend::RecordedRequest&) mutable {
    ++n;
    return Reply::json(Json{{"id", "o" + std::to_string(n)}, {"status", "pending"}, {"totalAmount", 1}}, 201);
  });
  auto checkout = checkoutOver(stack);
  test::StateRecorder recorder(*checkout, describeCheckout);
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(ECO-BTC SPOT-USD)"}));
  QCOMPARE(std::get<CheckoutLoaded>(checkout->state()).cartByWallet["SPOT-USD"].items.size(), 2);

  // While a group lacks its wallet nothing is placed.
  checkout->add(WalletSelected{"SPOT-USD", CheckoutWallet{"w-spot", 100}});
  checkout->add(OrderPlaced{});
  QVERIFY(recorder.waitIdle());
  // The check for missing wallets comes after the processing state. The checkout then returns to
  // its loaded state with the wallet already chosen kept, so the user can go on from there.
  QCOMPARE(recorder.take(), QStringList({"Loaded(ECO-BTC SPOT-USD=w-spot)", "Processing",
                                         "Loaded(ECO-BTC SPOT-USD=w-spot | " + CheckoutBloc::kChooseWallets + ")"}));
  QCOMPARE(stack.backend.server.countTo(kOrders), 0);

  // Offering wallets names the group by wallet type and currency, while choosing one names it by
  // the joined key.
  checkout->add(WalletsLoaded{"ECO", "BTC", {CheckoutWallet{"w-eco", 1}}});
  checkout->add(WalletSelected{"ECO-BTC", CheckoutWallet{"w-eco", 1}});
  AddressEntity address;
  address.firstName = "Ada";
  checkout->add(ShippingAddressUpdated{address});
  checkout->add(OrderPlaced{});
  QVERIFY(recorder.waitIdle());
  // mid(2) skips the states for the wallet list and the wallet choice. The first one kept is that
  // of the address, which the text does not show.
  QCOMPARE(recorder.take().mid(2), QStringList({"Loaded(ECO-BTC=w-eco SPOT-USD=w-spot)", "Processing", "Placed(2)"}));

  const auto sent = stack.backend.server.requestsTo(kOrders);
  QCOMPARE(sent.size(), 2);
  // dumped keeps the JSON quotes, so the expected strings carry them as well.
  QCOMPARE(test::dumped(sent[0].json()["walletType"]), QStringLiteral("\"ECO\""));
  QCOMPARE(test::dumped(sent[0].json()["currency"]), QStringLiteral("\"BTC\""));
  // Both products of the group travel in one order, in the order in which they were added to the
  // cart.
  QCOMPARE(test::dumped(sent[1].json()["items"]),
           QStringLiteral(R"([{"productId":"book","quantity":1},{"productId":"pen","quantity":3}])"));
  QCOMPARE(test::dumped(sent[1].json()["shippingAddress"]["firstName"]), QStringLiteral("\"Ada\""));
  // An equal default cart proves that the lines of both paid groups are gone.
  QCOMPARE(test::await(stack.repository->getCart()).value(), CartEntity());
}

// Runs one checkout through the cases that must not place an order, then a reset during a
// placement, then a refusal by the server.
void StoreStateTest::checkoutGuardsResetAndCoupon() {
  QCOMPARE(walletGroupKey("ECO", "BTC"), QStringLiteral("ECO-BTC"));
  StoreStack stack;
  auto checkout = checkoutOver(stack);
  test::StateRecorder recorder(*checkout, describeCheckout);
  // Outside the loaded state the checkout's events change nothing.
  checkout->add(OrderPlaced{});
  checkout->add(WalletSelected{"SPOT-USD", {}});
  checkout->add(CouponApplied{"SAVE"});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());

  // An empty cart is not placed.
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  checkout->add(OrderPlaced{});
  QVERIFY(recorder.waitIdle());
  // With an empty cart there are no groups and so no wallet to choose. The order is still stopped,
  // by a message of its own.
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Loaded()", "Processing", "Loaded( | " + CheckoutBloc::kEmptyCart + ")"}));

  // A coupon is not taken: the reason shows.
  checkout->add(CouponApplied{"SAVE"});
  QVERIFY(recorder.waitIdle());
  // The coupon message is added beside the earlier error and does not replace it.
  QCOMPARE(recorder.take(),
           QStringList({"Loaded( | " + CheckoutBloc::kEmptyCart + " | coupon: " + CheckoutBloc::kNoCoupons + ")"}));

  // Reset while an order is being placed; the placed state never follows it.
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  checkout->add(WalletSelected{"SPOT-USD", CheckoutWallet{"w", 1}});
  stack.backend.server.on("POST", kOrders, Reply::json(Json{{"id", "o1"}}, 201));
  checkout->add(OrderPlaced{});
  checkout->add(CheckoutReset{});
  QVERIFY(recorder.waitIdle());
  // The first two states, from opening the checkout, are skipped. The reset follows the order
  // without a wait, and the reply to that order must not bring a placed state after "Initial".
  QCOMPARE(recorder.take().mid(2), QStringList({"Loaded(SPOT-USD=w)", "Processing", "Initial"}));

  // A refused order ends in CheckoutError; the cart stays.
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  checkout->add(WalletSelected{"SPOT-USD", CheckoutWallet{"w", 1}});
  stack.backend.server.on("POST", kOrders, Reply::json(Json{{"message", "Insufficient balance"}}, 400));
  checkout->add(OrderPlaced{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take().last(), QStringLiteral("Error(Insufficient balance)"));
  // A refused order has paid for nothing, so its line must still be there for another attempt.
  QCOMPARE(test::await(stack.repository->getCart()).value().items.size(), 1);
  checkout->add(OrderPlaced{});
  QVERIFY(recorder.waitIdle());
  // An order cannot be repeated straight from the error state; the checkout has to be opened
  // again, which reads the cart anew.
  QVERIFY(recorder.take().isEmpty());
  checkout->add(CheckoutReset{});
  QCOMPARE(recorder.take(), QStringList({"Initial"}));
}

// An order can be paid although its lines could not be taken out of the cart. The checkout must
// remember the paid quantities, through later attempts and a reset, until it ends in the placed
// state.
void StoreStateTest::checkoutRetryNeverPlacesAPaidGroupAgain() {
  StoreStack stack;
  const ProductEntity coin = btcCoin();
  QVERIFY(test::await(stack.repository->addToCart(coin, 2)).has_value());
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  // The backend takes the first order, after which the cart's store refuses to
  // save and the backend refuses further orders.
  bool refuseOrders = false;
  int placedCount = 0;
  stack.backend.server.on("POST", kOrders, [&](const backend::RecordedRequest&) {
    if (refuseOrders) return Reply::json(Json{{"message", "Insufficient balance"}}, 400);
    // Sets both flags with the first order, yet still answers it as placed: the order is paid, and
    // the cart can no longer be saved.
    if (++placedCount == 1) stack.preferences->failWrites = refuseOrders = true;
    return Reply::json(Json{{"id", "o" + std::to_string(placedCount)}, {"status", "pending"}, {"totalAmount", 1}}, 201);
  });
  auto checkout = checkoutOver(stack);
  test::StateRecorder recorder(*checkout, describeCheckout);
  // One full attempt. It opens the checkout again each time and picks wallets only for the groups
  // then offered, so it also fits a retry that has fewer groups left.
  const auto placeAll = [&] {
    checkout->add(CheckoutInitialized{});
    QVERIFY(recorder.waitIdle());
    const QStringList groups = std::get<CheckoutLoaded>(checkout->state()).cartByWallet.keys();
    for (const QString& group : groups) checkout->add(WalletSelected{group, CheckoutWallet{"w-" + group, 10}});
    checkout->add(OrderPlaced{});
    QVERIFY(recorder.waitIdle());
  };
  // Ends with the bracket that describeCheckout adds, because the message stands last in both
  // expected texts.
  const QString cartRefused = QStringLiteral(
      "The cart could not be updated: Failed to save cart: the preferences store could not save \"ECOMMERCE_CART\")");

  // The paid group cannot leave the cart: the checkout stops there, naming the order.
  placeAll();
  QCOMPARE(recorder.take().last(), "Error(Orders placed: o1. " + cartRefused);
  // The book's order was not even tried: a refused request would have been counted as well.
  QCOMPARE(stack.backend.server.countTo(kOrders), 1);
  // Both lines are still in the cart, the paid coins included, so the cart alone no longer tells
  // what is owed.
  QCOMPARE(test::await(stack.repository->getCart())->items.size(), 2);

  // One more coin joins the cart. A retry, after a reset too, offers only what
  // is not paid: that coin and the book; the coin's line cannot leave the cart.
  refuseOrders = false;
  stack.preferences->failWrites = false;
  // Saving is allowed just for this step. The coin line now holds 2 + 1 = 3, of which 2 are paid.
  QVERIFY(test::await(stack.repository->addToCart(coin, 1)).has_value());
  stack.preferences->failWrites = true;
  checkout->add(CheckoutReset{});
  placeAll();
  // Reset and reopening did not lose the earlier payment: o1 is named beside the new o2. Again the
  // coin's line cannot be taken out, so the checkout stops before the book.
  QCOMPARE(recorder.take(),
           QStringList({"Initial", "Loading", "Loaded(ECO-BTC SPOT-USD)", "Loaded(ECO-BTC=w-ECO-BTC SPOT-USD)",
                        "Loaded(ECO-BTC=w-ECO-BTC SPOT-USD=w-SPOT-USD)", "Processing",
                        "Error(Orders placed: o1, o2. " + cartRefused}));

  // The book is left; once it is paid too, the cart is emptied.
  stack.preferences->failWrites = false;
  placeAll();
  // All 3 coins are paid now, by orders of 2 and 1, so their group is no longer offered. The count
  // of three covers the orders of all attempts.
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Loaded(SPOT-USD)", "Loaded(SPOT-USD=w-SPOT-USD)", "Processing", "Placed(3)"}));
  QStringList placed;
  for (const OrderEntity& order : std::get<CheckoutPlaced>(checkout->state()).orders) placed << order.id;
  QCOMPARE(placed, QStringList({"o1", "o2", "o3"}));
  QStringList sent;
  for (const auto& request : stack.backend.server.requestsTo(kOrders)) sent << test::dumped(request.json()["items"]);
  // The second order carries 1 coin, not the 3 in the cart: 3 - 2 already paid. That difference is
  // what this test is about.
  QCOMPARE(sent, QStringList({R"([{"productId":"coin","quantity":2}])", R"([{"productId":"coin","quantity":1}])",
                              R"([{"productId":"book","quantity":1}])"}));
  QCOMPARE(test::await(stack.repository->getCart()).value(), CartEntity());

  // The checkout ended placed: the same product bought again is placed again.
  QVERIFY(test::await(stack.repository->addToCart(coin, 1)).has_value());
  placeAll();
  // Only the new order is counted, so reaching the placed state has ended the record of earlier
  // payments.
  QCOMPARE(recorder.take().last(), QStringLiteral("Placed(1)"));
  QCOMPARE(stack.backend.server.countTo(kOrders), 4);
}

// The opposite case to the test above: here the paid line did leave the cart. The same product
// added later is then owed in full, and the earlier payment must not be set against it.
void StoreStateTest::checkoutPaysForAProductAddedAgainAfterItsPaidLineLeft() {
  StoreStack stack;
  const ProductEntity coin = btcCoin();
  QVERIFY(test::await(stack.repository->addToCart(coin, 2)).has_value());
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  // The backend takes the coin's order and refuses the book's the first time.
  bool refuseBook = true;
  int placedCount = 0;
  stack.backend.server.on("POST", kOrders, [&](const backend::RecordedRequest& request) {
    // Recognises the book's order by its lines and refuses it once. The flag is lowered first, so
    // the next attempt goes through.
    if (refuseBook && test::dumped(request.json()["items"]).contains("book")) {
      refuseBook = false;
      return Reply::json(Json{{"message", "Insufficient balance"}}, 400);
    }
    // Counts accepted orders only, so the numbering has no gap for the refused one.
    return placedOrder(++placedCount);
  });
  auto checkout = checkoutOver(stack);
  test::StateRecorder recorder(*checkout, describeCheckout);
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(placeWithAWalletPerGroup(*checkout, recorder));
  QCOMPARE(recorder.take().last(), QStringLiteral("Error(Insufficient balance)"));
  // The book alone is left. The coins were taken out as soon as their order was placed, before the
  // book's was refused.
  QCOMPARE(test::await(stack.repository->getCart())->items.size(), 1);

  // The paid coins left the cart; a coin added again is a new purchase, paid with the book.
  QVERIFY(test::await(stack.repository->addToCart(coin, 1)).has_value());
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(placeWithAWalletPerGroup(*checkout, recorder));
  // Three orders are reported although this attempt placed two: the coins paid in the first
  // attempt are still part of this checkout.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(ECO-BTC SPOT-USD)", "Loaded(ECO-BTC=w-ECO-BTC SPOT-USD)",
                                         "Loaded(ECO-BTC=w-ECO-BTC SPOT-USD=w-SPOT-USD)", "Processing", "Placed(3)"}));
  // Four requests for three orders, as the refused book is listed too. The new coin is sent with
  // its full quantity of 1; setting the 2 paid earlier against it would have left nothing to
  // order.
  QCOMPARE(sentOrderLines(stack),
           QStringList({R"([{"productId":"coin","quantity":2}])", R"([{"productId":"book","quantity":1}])",
                        R"([{"productId":"coin","quantity":1}])", R"([{"productId":"book","quantity":1}])"}));
  QCOMPARE(test::await(stack.repository->getCart()).value(), CartEntity());
}

// Reopens the checkout while an order is on its way. Reading the cart at that moment would still
// find the coins and offer them a second time.
void StoreStateTest::checkoutNeverPlacesBesideAPlacementUnderWay() {
  StoreStack stack;
  QVERIFY(test::await(stack.repository->addToCart(btcCoin(), 2)).has_value());
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  auto checkout = checkoutOver(stack);
  // The backend is slow to answer the first order, and while it works on it the
  // user leaves the checkout and opens it again.
  int placedCount = 0;
  stack.backend.server.on("POST", kOrders, [&](const backend::RecordedRequest&) {
    Reply reply = placedOrder(++placedCount);
    // Only the first order is disturbed and delayed; later ones are answered at once.
    if (placedCount > 1) return reply;
    checkout->add(CheckoutReset{});
    checkout->add(CheckoutInitialized{});
    // The two events above are added before this reply goes out, so they reach the checkout while
    // its placement is still waiting.
    return reply.after(300);
  });
  test::StateRecorder recorder(*checkout, describeCheckout);
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  // Comes back only when the reopened checkout has settled too, so the next call finds its loaded
  // state and the groups it offers.
  QVERIFY(placeWithAWalletPerGroup(*checkout, recorder));
  // Then places what the checkout opened again offers.
  QVERIFY(placeWithAWalletPerGroup(*checkout, recorder));

  // Each group was paid once: the checkout was read once the placement under way
  // had stopped after the coins' order, and offered only the book.
  QCOMPARE(sentOrderLines(stack),
           QStringList({R"([{"productId":"coin","quantity":2}])", R"([{"productId":"book","quantity":1}])"}));
  // mid(4) skips opening the checkout, which gives two states, and the two wallet choices. The
  // reset shows at once, but the loaded state waits for the coins' order to end. Both orders are
  // counted although a reset lay between them.
  QCOMPARE(recorder.take().mid(4), QStringList({"Processing", "Initial", "Loading", "Loaded(SPOT-USD)",
                                                "Loaded(SPOT-USD=w-SPOT-USD)", "Processing", "Placed(2)"}));
  QCOMPARE(test::await(stack.repository->getCart()).value(), CartEntity());
}

// Checks that the checkout refuses a coupon openly, and that the order it sends then has no trace
// of one.
void StoreStateTest::checkoutHoldsNoCouponItsOrderCannotCarry() {
  StoreStack stack;
  QVERIFY(test::await(stack.repository->addToCart(entity("book", 5), 1)).has_value());
  stack.backend.server.on("POST", kOrders, placedOrder(1));
  auto checkout = checkoutOver(stack);
  test::StateRecorder recorder(*checkout, describeCheckout);
  checkout->add(CheckoutInitialized{});
  QVERIFY(recorder.waitIdle());
  // An order has no way to carry a coupon: a code is refused with the reason,
  // and removing it clears the reason.
  const QString refused = "Loaded(SPOT-USD | coupon: " + CheckoutBloc::kNoCoupons + ")";
  checkout->add(CouponApplied{"SAVE10"});
  checkout->add(CouponRemoved{});
  checkout->add(CouponApplied{"SAVE10"});
  QVERIFY(recorder.waitIdle());
  // The same code is refused a second time after its removal. The last refusal is left standing to
  // show that it does not block the order.
  QCOMPARE(recorder.take().mid(2), QStringList({refused, "Loaded(SPOT-USD)", refused}));

  // The order is placed at full price, as the checkout said.
  QVERIFY(placeWithAWalletPerGroup(*checkout, recorder));
  QCOMPARE(recorder.take().last(), QStringLiteral("Placed(1)"));
  QStringList sentKeys;
  const Json sent = stack.backend.server.requestsTo(kOrders).value(0).json();
  for (auto field = sent.begin(); field != sent.end(); ++field) sentKeys << QString::fromStdString(field.key());
  // The JSON object keeps its keys in the order in which they were written, so this also fixes the
  // order's layout. No address was entered, and the key for it is left out altogether.
  QCOMPARE(sentKeys, QStringList({"items", "walletType", "currency"}));
}

// The review form is plain state without a backend, so calls take effect at once and the test
// needs no recorder.
void StoreStateTest::reviewFormKeepsARatingAndAComment() {
  AddReviewCubit review;
  QVERIFY(std::holds_alternative<AddReviewInitial>(review.state()));
  // Ratings outside the accepted range are ignored without an error: after 0, 6 and -1 the form is
  // still untouched, while the 4 below is taken.
  for (int rejected : {0, 6, -1}) review.setRating(rejected);
  QVERIFY(std::holds_alternative<AddReviewInitial>(review.state()));
  review.setRating(4);
  // A rating alone is not enough; the form is complete once a comment is there as well.
  QVERIFY(!review.isComplete());
  review.setComment("Arrived quickly");
  QVERIFY(review.isComplete());
  QVERIFY(review.state() == AddReviewState(AddReviewEditing{4, "Arrived quickly"}));
  review.reset();
  QVERIFY(std::holds_alternative<AddReviewInitial>(review.state()));
}

// Builds the store through the registry instead of a StoreStack, which checks that the registered
// parts fit together and that a sign-out clears the user's data.
void StoreStateTest::registryBuildsEachHolderAnewAndSignOutRemovesCartAndWishlist() {
  test::BackendFixture backend;
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  ServiceRegistry r;
  test::registerStorePlatform(r, backend, preferences);
  registerStore(r);
  // Both pointers live until the comparison is done, so unequal addresses prove two separate
  // objects. Screens can therefore not share a state by accident.
  QVERIFY(r.get<ShopBloc>() != r.get<ShopBloc>());
  QVERIFY(r.get<CheckoutBloc>() != r.get<CheckoutBloc>());
  QVERIFY(r.get<AddReviewCubit>() != nullptr);

  auto cart = r.get<CartBloc>();
  cart->add(AddToCartRequested{entity("p1"), 1});
  // Saving the cart takes a running handler to finish, whereas the wishlist below is stored by the
  // time add returns.
  QTRY_VERIFY(cart->runningHandlers() == 0);
  auto wishlistBloc = r.get<WishlistBloc>();
  wishlistBloc->add(AddToWishlistRequested{entity("p1")});
  // A key that is not store data, put there to show that the clean-up leaves other settings alone.
  preferences->setString("forex_theme", "dark");
  QVERIFY(preferences->containsKey(kCartKey) && preferences->containsKey(kWishlistKey));

  QCOMPARE(test::await(r.get<UserDataCleaner>()->run()), 0);
  QVERIFY(!preferences->containsKey(kCartKey));
  QVERIFY(!preferences->containsKey(kWishlistKey));
  // Sign-out removes chosen keys and does not empty the preferences as a whole.
  QVERIFY(preferences->containsKey("forex_theme"));
  auto next = r.get<WishlistBloc>();
  next->add(LoadWishlistRequested{});
  // A holder built after the sign-out starts from the cleared store and shows nothing of the
  // previous user.
  QCOMPARE(describeWishlist(next->state()), QStringLiteral("Loaded()"));
}
