/*
 * Checks the path of offers and payment methods from use case through repository to server and
 * store, and the payment methods holder on top of it. A loopback server gives the answers and
 * records the requests, an in-memory store shows what was kept, and a network switch turns the
 * same calls into offline reads. Results and failures are turned into short strings, so a table
 * row can state either one as its expected value. The tests also count requests, because input
 * that fails a check must never reach the server. Tests that go offline first fetch online, since
 * that fetch fills the copy they read back.
 */
#include "features/p2p/p2p_offers_test.h"

#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/models/p2p_offer_answers.h"
#include "features/p2p/data/repositories/p2p_offers_repository_impl.h"
#include "features/p2p/data/repositories/p2p_payment_methods_repository_impl.h"
#include "features/p2p/domain/usecases/p2p_offer_usecases.h"
#include "features/p2p/domain/usecases/p2p_payment_method_usecases.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registrations.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/payment_methods_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;
using test::with;
using test::without;

namespace {

const QString kOffersPath = QStringLiteral("/api/p2p/offer");
const QString kMethodsPath = QStringLiteral("/api/p2p/payment-method");

QString storedText(const InMemoryPreferencesStore& store, const QString& key) {
  const auto value = store.value(key);
  return value ? std::get<QString>(*value) : QStringLiteral("<none>");
}

// "id/userId type currency status total" of an offer, or the failure's text.
QString offerText(const Result<P2POfferEntity>& result) {
  if (!result) return test::failureText(result);
  // The text values go in together and the numeric total in a call of its own, since the form of
  // arg that takes several values accepts strings. A full offer reads "o1/u1 P2PTradeType.sell BTC
  // P2POfferStatus.active 2.5".
  return QStringLiteral("%1/%2 %3 %4 %5 %6")
      .arg(result->id, result->userId, offer::text(result->type), result->currency, text(result->status))
      .arg(result->amountConfig.total);
}

// The question mark appears just when there is a query, so a plain request reads "GET
// /api/p2p/offer/o1".
QString requestText(const backend::RecordedRequest& r) {
  return QString::fromLatin1(r.method) + " " + r.path + (r.query.isEmpty() ? "" : "?" + r.query.toString());
}

// Both repositories share one server connection, one store and one network switch, so a change
// made to any of these in a test reaches both. The declaration order matters, as later members are
// built from earlier ones.
struct P2POffersStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  // Held here as well as inside the local source, so tests can read the kept text and make writes
  // fail.
  std::shared_ptr<InMemoryPreferencesStore> store = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<P2PRemoteDataSourceImpl> remote = std::make_shared<P2PRemoteDataSourceImpl>(backend.api);
  std::shared_ptr<P2PLocalDataSourceImpl> local = std::make_shared<P2PLocalDataSourceImpl>(store);
  std::shared_ptr<P2POffersRepositoryImpl> offers =
      std::make_shared<P2POffersRepositoryImpl>(remote, local, network, backend.clock);
  std::shared_ptr<P2PPaymentMethodsRepositoryImpl> methods =
      std::make_shared<P2PPaymentMethodsRepositoryImpl>(remote, local, network);

  // Waits while the members still exist, so a late answer does not arrive at destroyed objects.
  ~P2POffersStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // Counts requests to every path, so 0 means that a check stopped the call before the server.
  int requests() { return backend.server.requests().size(); }
};

// Meets every creation check, so a test that changes one member knows what caused a failure.
// Location, payment methods and user requirements stay unset, which also makes this the case
// without optional parts.
CreateOfferParams validOffer() {
  CreateOfferParams params;
  params.type = "SELL";
  params.currency = "BTC";
  params.walletType = "SPOT";
  params.amountConfig = Json{{"total", 2.5}};
  params.priceConfig = Json{{"model", "FIXED"}, {"value", 100}, {"finalPrice", 100}};
  params.tradeSettings = Json{{"autoCancel", 15}, {"termsOfTrade", "Bank only"}};
  return params;
}

// The id is taken as Json so that rows can carry a number, a text or a real number. Note that
// available is the number 1, not a boolean.
Json methodRow(Json id, const char* name) {
  return Json{{"id", std::move(id)}, {"name", name}, {"available", 1}};
}

QString methodsText(const QList<PaymentMethodEntity>& methods) {
  QStringList out;
  for (const PaymentMethodEntity& m : methods) out << m.id + ":" + m.name;
  return out.join(',');
}

// Loading shows its refresh flag because the order of "Loading(true)" and "Loading(false)" is what
// tells a change from the reload after it.
QString describeMethods(const PaymentMethodsState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, PaymentMethodsInitial>) return "Initial";
        if constexpr (std::is_same_v<S, PaymentMethodsLoading>)
          return s.isRefreshing ? "Loading(true)" : "Loading(false)";
        if constexpr (std::is_same_v<S, PaymentMethodsLoaded>) return "Loaded(" + methodsText(s.paymentMethods) + ")";
        if constexpr (std::is_same_v<S, PaymentMethodsError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

}  // namespace

void P2POffersTest::offersInputIsCheckedBeforeAnyRequest() {
  P2POffersStack stack;
  GetOffersUseCase useCase(stack.offers);
  // The values are page, limit, sort field and direction. Page 0 lies just below the first valid
  // page.
  QCOMPARE(test::failureText(test::await(useCase.call({0, 20, "createdAt", "desc"}))),
           QStringLiteral("Validation: Page must be greater than 0"));
  QCOMPARE(test::failureText(test::await(useCase.call({1, 20, "price", "desc"}))),
           QStringLiteral("Validation: Invalid sort field"));
  QCOMPARE(stack.requests(), 0);
  // The network was not even asked whether it is connected, so the input check comes before that
  // step too.
  QCOMPARE(stack.network->asked, 0);
}

void P2POffersTest::offersPageIsFetchedKeptAndReadOffline() {
  P2POffersStack stack;
  // Kept in a variable because the stored copy is compared with exactly this text later.
  const Json data = Json::array({test::p2pOfferJson("o1"), test::p2pOfferJson("o2")});
  stack.backend.server.on("GET", kOffersPath,
                          Reply::json(Json{{"data", data},
                                           {"pagination", Json{{"totalItems", 41},
                                                               {"currentPage", 1},
                                                               {"perPage", 20},
                                                               {"totalPages", 3},
                                                               {"hasNextPage", true},
                                                               {"hasPreviousPage", false}}}}));
  GetOffersUseCase useCase(stack.offers);
  // The params' limit goes no further: pages are always 20 offers.
  const auto page = test::await(useCase.call({1, 50, "createdAt", "asc"}));
  QVERIFY2(page, qPrintable(test::failureText(page)));
  QCOMPARE(page->data.size(), 2);
  QCOMPARE(page->data[1].id, QStringLiteral("o2"));
  // Three of the six pagination values are compared. The extra parentheses are needed because the
  // commas within braces would otherwise split the macro's arguments.
  QCOMPARE(page->pagination, (P2PPagination{41, 1, true}));
  // The call gave "asc" and 50, yet the query carries desc and 20: neither of the two reaches the
  // server.
  QCOMPARE(requestText(stack.backend.server.requests().value(0)),
           QStringLiteral("GET /api/p2p/offer?sortField=createdAt&sortOrder=desc&page=1&perPage=20"));
  // The key ends in the page number. The copy is the served offer array alone, without its
  // pagination, which matters for the offline read further down.
  QCOMPARE(storedText(*stack.store, "p2p_offers_offers_all_all_1"), json::toQString(data.dump()));
  // Only the first page is kept, as only the first page is read back: a later
  // page leaves the kept copy at the first page's offers and keeps no stamp.
  stack.backend.server.on("GET", kOffersPath, Reply::json(Json{{"data", Json::array({test::p2pOfferJson("o3")})}}));
  const auto second = test::await(useCase.call({2, 20, "createdAt", "desc"}));
  QVERIFY2(second, qPrintable(test::failureText(second)));
  QCOMPARE(second->data.value(0).id, QStringLiteral("o3"));
  QCOMPARE(storedText(*stack.store, "p2p_offers_offers_all_all_1"), json::toQString(data.dump()));
  QCOMPARE(storedText(*stack.store, "p2p_offers_offers_all_all_2"), QStringLiteral("<none>"));
  // A stamp's key is the data key with "p2p_timestamp_" in front, so a page that is not kept must
  // leave neither of the two.
  QVERIFY(!stack.store->value("p2p_timestamp_p2p_offers_offers_all_all_2"));

  // Offline only the first page is read back; a kept later page is not, as it
  // would be appended to a first page it may no longer follow.
  stack.network->connected = false;
  const auto cached = test::await(useCase.call({1, 20, "createdAt", "desc"}));
  QVERIFY2(cached, qPrintable(test::failureText(cached)));
  QCOMPARE(cached->data, page->data);
  // The server's total of 41 was not kept, so the pagination is made from the copy: 2 offers, page
  // 1 and no next page.
  QCOMPARE(cached->pagination, (P2PPagination{2, 1, false}));
  QCOMPARE(test::failureText(test::await(useCase.call({2, 20, "createdAt", "desc"}))),
           QStringLiteral("Network: No internet connection"));
  // Still the two online fetches: the offline calls sent nothing.
  QCOMPARE(stack.requests(), 2);
  // The kept first page does not stand in for the popular list, so this call fails offline.
  QCOMPARE(test::failureText(test::await(stack.offers->getPopularOffers())),
           QStringLiteral("Network: No internet connection"));
}

// Each row gives one server answer, whether the store refuses writes, the resulting page or
// failure, and what the store holds afterwards. The last column matters for failures too, since a
// page that cannot be read must not be kept.
void P2POffersTest::offersPageAnswers_data() {
  QTest::addColumn<Json>("answer");
  QTest::addColumn<bool>("storeFails");
  QTest::addColumn<QString>("expected");  // "<count> <totalItems> <currentPage> <hasNext>" or the failure
  QTest::addColumn<QString>("stored");    // the kept page afterwards
  const Json one = Json::array({test::p2pOfferJson()});
  // Without pagination the total is 0 even though one offer arrived; page 1 and no next page are
  // the other defaults.
  QTest::newRow("no pagination") << Json{{"data", one}} << false << "1 0 1 false" << json::toQString(one.dump());
  // A missing list counts as an empty page and is kept as "[]", not left out of the store.
  QTest::newRow("no data") << Json{{"pagination", Json{{"totalItems", 0}}}} << false << "0 0 1 false"
                           << "[]";
  // The text "2" is not converted to a number; the wrong type fails the whole page, and the offer
  // beside it is not kept.
  QTest::newRow("currentPage as text") << Json{{"data", one}, {"pagination", Json{{"currentPage", "2"}}}} << false
                                       << "fail Unknown"
                                       << "<none>";
  // No perPage appears in the expected text, yet a wrong type there still fails the page.
  QTest::newRow("perPage as text") << Json{{"data", one}, {"pagination", Json{{"perPage", "20"}}}} << false
                                   << "fail Unknown"
                                   << "<none>";
  // One offer without views fails the page, though the offer before it reads well: there is no
  // partial list, and nothing is stored.
  QTest::newRow("an offer that does not read")
      << Json{{"data", Json::array({test::p2pOfferJson(), without(test::p2pOfferJson("o2"), "views")})}} << false
      << "fail Unknown"
      << "<none>";
  // The page arrived: a store that refuses the copy does not fail it.
  QTest::newRow("store refuses") << Json{{"data", one}} << true << "1 0 1 false"
                                 << "<none>";
}

void P2POffersTest::offersPageAnswers() {
  QFETCH(Json, answer);
  QFETCH(bool, storeFails);
  QFETCH(QString, expected);
  QFETCH(QString, stored);
  P2POffersStack stack;
  // Must be set before the fetch, because the copy is written as part of it.
  stack.store->failWrites = storeFails;
  stack.backend.server.on("GET", kOffersPath, Reply::json(answer));
  // Calls the repository directly, since these rows are about reading the answer and not about the
  // use case's input checks.
  const auto page = test::await(stack.offers->getOffers({1, 20, "createdAt", "desc"}));
  if (expected.startsWith("fail ")) {
    // Removing the five characters of "fail " turns "fail Unknown" into the prefix "Unknown: ".
    // The rest of the message is left open, and shown if the check fails.
    QVERIFY2(!page && test::failureText(page).startsWith(expected.mid(5) + ": "), qPrintable(test::failureText(page)));
  } else {
    QVERIFY2(page, qPrintable(test::failureText(page)));
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(page->data.size())
                 .arg(page->pagination.totalItems)
                 .arg(page->pagination.currentPage)
                 .arg(page->pagination.hasNextPage ? "true" : "false"),
             expected);
  }
  QCOMPARE(storedText(*stack.store, "p2p_offers_offers_all_all_1"), stored);
}

// The answer's message decides whether a creation counts as confirmed; the offer in it is read
// after that. Rows whose expected text ends in ": " fix just the start of the failure, and the
// others must match in full.
void P2POffersTest::creationAnswers_data() {
  QTest::addColumn<Json>("answer");
  QTest::addColumn<QString>("expected");
  const Json offer = test::p2pOfferJson("o9");
  const QString parsed = "o9/u1 P2PTradeType.sell BTC P2POfferStatus.active 2.5";
  // The values used when a confirmed creation brings no offer: unknown ids, type buy, currency
  // UNKNOWN and total 0.
  const QString minimal = "unknown/unknown P2PTradeType.buy UNKNOWN P2POfferStatus.active 0";
  const QString notConfirmed = "Server: API did not confirm success: ";
  // The confirming word is found in any letter case and inside a longer sentence.
  QTest::newRow("success with an offer") << Json{{"message", "Offer created SUCCESSFULLY"}, {"offer", offer}} << parsed;
  // A bare confirmation is a success with placeholder values, not a failure.
  QTest::newRow("success without an offer") << Json{{"message", "Success"}} << minimal;
  // An offer that does not read in full still gives its id and user. The other values fall back to
  // the defaults, so the real SELL and BTC are lost and appear as buy and UNKNOWN.
  QTest::newRow("offer lacking views") << Json{{"message", "success"}, {"offer", without(offer, "views")}}
                                       << "o9/u1 P2PTradeType.buy UNKNOWN P2POfferStatus.active 0";
  // Text that holds JSON is parsed, so the total is 4 here and not the 2.5 of the usual offer.
  QTest::newRow("amountConfig as JSON text")
      << Json{{"message", "success"}, {"offer", with(offer, "amountConfig", R"({"total": 4})")}}
      << "o9/u1 P2PTradeType.sell BTC P2POfferStatus.active 4";
  // Text that cannot be parsed is not an error: the result is the same reduced offer as when views
  // is missing.
  QTest::newRow("amountConfig as broken text")
      << Json{{"message", "success"}, {"offer", with(offer, "amountConfig", "{total")}}
      << "o9/u1 P2PTradeType.buy UNKNOWN P2POfferStatus.active 0";
  // A missing message is shown as "null", and the offer beside it does not count as a
  // confirmation.
  QTest::newRow("no message") << Json{{"offer", offer}} << notConfirmed + "null";
  QTest::newRow("awaiting review") << Json{{"message", "Offer awaits review"}, {"offer", offer}}
                                   << notConfirmed + "Offer awaits review";
  // "unsuccessful" contains "success", so a plain search for that word would wrongly confirm this
  // creation.
  QTest::newRow("unsuccessful") << Json{{"message", "Offer creation unsuccessful"}, {"offer", offer}}
                                << notConfirmed + "Offer creation unsuccessful";
  // Here the word stands by itself and is negated by the one before it, which must also prevent a
  // confirmation.
  QTest::newRow("not successful") << Json{{"message", "Offer was not successful"}}
                                  << notConfirmed + "Offer was not successful";
  // A message of the wrong type is an unknown failure, apart from the server failure given for a
  // missing message.
  QTest::newRow("message as a number") << Json{{"message", 1}} << "Unknown: ";
  QTest::newRow("offer as text") << Json{{"message", "success"}, {"offer", "o9"}} << "Unknown: ";
  // The full read fails for lack of members, and the reduced read then fails too, since a numeric
  // id is not accepted there.
  QTest::newRow("minimal with a number id") << Json{{"message", "success"}, {"offer", Json{{"id", 9}}}} << "Unknown: ";
}

void P2POffersTest::creationAnswers() {
  QFETCH(Json, answer);
  QFETCH(QString, expected);
  P2POffersStack stack;
  // Answers with status 201, so success is not tied to 200.
  stack.backend.server.on("POST", kOffersPath, Reply::json(answer, 201));
  const QString outcome = offerText(test::await(stack.offers->createOffer(validOffer())));
  // An expectation that ends in ": " is a prefix. The rows built from notConfirmed add text after
  // theirs and so are compared in full.
  if (expected.endsWith(": "))
    QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
  else
    QCOMPARE(outcome, expected);
}

// Each row replaces one member of the valid offer and names the message that results, or "ok"
// where the value must pass.
void P2POffersTest::creationChecks_data() {
  QTest::addColumn<QString>("member");
  QTest::addColumn<Json>("value");
  QTest::addColumn<QString>("expected");  // the failure's message, or "ok"
  QTest::newRow("type empty") << "type" << Json("") << "Trade type is required";
  // The check is exact about letter case: "buy" is refused although BUY would pass.
  QTest::newRow("type lower-case") << "type" << Json("buy") << "Trade type must be BUY or SELL";
  QTest::newRow("currency empty") << "currency" << Json("") << "Currency is required";
  QTest::newRow("FUTURES") << "walletType" << Json("FUTURES") << "Wallet type must be FIAT, SPOT, or ECO";
  QTest::newRow("total 0") << "amountConfig" << Json{{"total", 0}} << "Total amount must be greater than 0";
  // The text "5" is not converted; it fails with the same message as a total of 0.
  QTest::newRow("total as text") << "amountConfig" << Json{{"total", "5"}} << "Total amount must be greater than 0";
  // A missing number is treated like one that is not positive, so the empty object gets the range
  // message.
  QTest::newRow("no finalPrice") << "priceConfig" << Json::object() << "Final price must be greater than 0";
  QTest::newRow("no autoCancel") << "tradeSettings" << Json{{"termsOfTrade", "x"}}
                                 << "Auto cancel time must be greater than 0";
  // 100 itself is allowed; the next row, 100.5, lies just beyond the bound.
  QTest::newRow("success rate 100") << "userRequirements" << Json{{"minSuccessRate", 100}} << "ok";
  QTest::newRow("success rate 100.5") << "userRequirements" << Json{{"minSuccessRate", 100.5}}
                                      << "Minimum success rate must be between 0 and 100";
  // Both values are wrong and one message comes back, which fixes the order: completed trades are
  // checked before account age.
  QTest::newRow("negative trades first") << "userRequirements"
                                         << Json{{"minAccountAge", -1}, {"minCompletedTrades", -1}}
                                         << "Minimum completed trades cannot be negative";
  QTest::newRow("negative age") << "userRequirements" << Json{{"minAccountAge", -1}}
                                << "Minimum account age cannot be negative";
}

void P2POffersTest::creationChecks() {
  QFETCH(QString, member);
  QFETCH(Json, value);
  QFETCH(QString, expected);
  P2POffersStack stack;
  // The server would confirm a creation, so input that slipped past a check would show up as a
  // success with one request.
  stack.backend.server.on("POST", kOffersPath,
                          Reply::json(Json{{"message", "created successfully"}, {"offer", test::p2pOfferJson()}}));
  CreateOfferParams params = validOffer();
  // The name in the row picks the member to replace; the others keep their valid values. A new
  // member in the table needs a line here, or the offer stays valid and a row that expects a
  // failure does not pass.
  if (member == "type") params.type = json::toQString(value.get<std::string>());
  if (member == "currency") params.currency = json::toQString(value.get<std::string>());
  if (member == "walletType") params.walletType = json::toQString(value.get<std::string>());
  if (member == "amountConfig") params.amountConfig = value;
  if (member == "priceConfig") params.priceConfig = value;
  if (member == "tradeSettings") params.tradeSettings = value;
  if (member == "userRequirements") params.userRequirements = value;
  const auto result = test::await(CreateOfferUseCase(stack.offers).call(params));
  if (expected == "ok") {
    QVERIFY2(result, qPrintable(test::failureText(result)));
    QCOMPARE(stack.requests(), 1);
  } else {
    QCOMPARE(test::failureText(result), "Validation: " + expected);
    // A refused offer leaves the server untouched, while "ok" above needs exactly one request.
    QCOMPARE(stack.requests(), 0);
  }
}

void P2POffersTest::oneOfferIsReadChangedAndDeleted() {
  P2POffersStack stack;
  auto& server = stack.backend.server;
  server.on("GET", kOffersPath + "/o1", Reply::json(test::p2pOfferJson("o1")));
  server.on("PUT", kOffersPath + "/o1",
            Reply::json(Json{{"message", "Offer updated successfully"}, {"offer", test::p2pOfferJson("o1")}}));
  // A 204 has no body, and the deletion below must still count as done.
  server.on("DELETE", kOffersPath + "/o1", Reply::empty(204));
  server.on("POST", kOffersPath, Reply::json(Json{{"message", "success"}, {"offer", test::p2pOfferJson("o1")}}));
  QCOMPARE(offerText(test::await(GetOfferByIdUseCase(stack.offers).call({"o1"}))),
           QStringLiteral("o1/u1 P2PTradeType.sell BTC P2POfferStatus.active 2.5"));
  // Sets two optional parts that validOffer leaves out, so that the sent body shows them.
  CreateOfferParams changed = validOffer();
  changed.locationSettings = Json{{"country", "DE"}};
  changed.paymentMethodIds = QStringList{"7", "9"};
  QCOMPARE(offerText(test::await(UpdateOfferUseCase(stack.offers).call({"o1", changed}))),
           QStringLiteral("o1/u1 P2PTradeType.sell BTC P2POfferStatus.active 2.5"));
  QVERIFY(test::await(DeleteOfferUseCase(stack.offers).call({"o1"})).has_value());
  QVERIFY(test::await(CreateOfferUseCase(stack.offers).call(changed)).has_value());
  // Taken before the later calls, so the four entries stay GET, PUT, DELETE and POST at indexes 0
  // to 3.
  const auto requests = server.requests();
  QCOMPARE(requests.size(), 4);
  QStringList sent;
  for (const auto& r : requests) sent << requestText(r);
  QCOMPARE(sent, QStringList({"GET /api/p2p/offer/o1", "PUT /api/p2p/offer/o1", "DELETE /api/p2p/offer/o1",
                              "POST /api/p2p/offer"}));
  // Compared as text, so the order of the members counts as well. The unset user requirements are
  // absent instead of null, and the payment method ids stay text.
  const QString payload =
      R"({"type":"SELL","currency":"BTC","walletType":"SPOT","amountConfig":{"total":2.5},)"
      R"("priceConfig":{"model":"FIXED","value":100,"finalPrice":100},)"
      R"("tradeSettings":{"autoCancel":15,"termsOfTrade":"Bank only"},"locationSettings":{"country":"DE"},)"
      R"("paymentMethodIds":["7","9"]})";
  // The update sends the same body as the creation; the offer's id travels in the path alone.
  QCOMPARE(json::toQString(requests[1].json().dump()), payload);
  QCOMPARE(json::toQString(requests[3].json().dump()), payload);

  // An update is checked like a creation; an unknown offer is the server's failure.
  changed.type = "sell";
  QCOMPARE(test::failureText(test::await(UpdateOfferUseCase(stack.offers).call({"o1", changed}))),
           QStringLiteral("Validation: Trade type must be BUY or SELL"));
  // No answer was set for o2, so the loopback server's own reply is what arrives as the failure.
  QCOMPARE(test::failureText(test::await(GetOfferByIdUseCase(stack.offers).call({"o2"}))),
           QStringLiteral("Server: Not found"));
  // An id cannot reach another path.
  test::await(GetOfferByIdUseCase(stack.offers).call({"a/b?x"}));
  // The id holds a slash and a question mark. An empty query shows that "?x" did not start one,
  // and the path must differ from the one the bare slash would give. The exact escaped spelling is
  // left open.
  const backend::RecordedRequest odd = server.requests().constLast();
  QVERIFY2(odd.query.isEmpty() && odd.path != "/api/p2p/offer/a/b" && odd.path.startsWith("/api/p2p/offer/a"),
           qPrintable(odd.path));
  // A deletion has no offline form: without a network it fails and is not put off until later.
  stack.network->connected = false;
  QCOMPARE(test::failureText(test::await(DeleteOfferUseCase(stack.offers).call({"o1"}))),
           QStringLiteral("Network: No internet connection"));
}

// The expected text is the whole outcome, its beginning or a fragment, so a row states just the
// part it is about.
void P2POffersTest::paymentMethodRowsConvert_data() {
  QTest::addColumn<Json>("row");
  QTest::addColumn<QString>("expected");  // the entity and its flat form, or "fail"
  // The numeric id 7 becomes the text "7", and the members missing from the row get defaults: a
  // credit card icon, an empty description, rank 999 and nulls. The part after the bar is the flat
  // form made from the same entity.
  QTest::newRow("only id, name, available 1")
      << methodRow(7, "Card")
      << R"(7 Card payment_method multi enabled {"icon":"credit_card","description":"","instructions":null,)"
         R"("processingTime":null,"fees":null,"popularityRank":999,"userId":null,"isCustom":false} | )"
         R"(credit_card '' available user:- rank:999)";
  // The text "true" does not enable a method, and neither does a missing value in the next row.
  QTest::newRow("available as text") << with(methodRow("m1", "Bank"), "available", "true")
                                     << "m1 Bank payment_method multi disabled";
  QTest::newRow("no available") << without(methodRow("m1", "Bank"), "available")
                                << "m1 Bank payment_method multi disabled";
  // A user id marks the method as custom, and the given rank 3 replaces the default 999 in both
  // forms.
  QTest::newRow("a user's own")
      << with(with(with(methodRow("m2", "Cash"), "userId", "u5"), "popularityRank", 3), "fees", "1%")
      << R"(m2 Cash payment_method multi enabled {"icon":"credit_card","description":"","instructions":null,)"
         R"("processingTime":null,"fees":"1%","popularityRank":3,"userId":"u5","isCustom":true} | )"
         R"(credit_card '' available user:u5 rank:3)";
  // An explicit null is the same as no owner, so the method is not custom. This expectation is a
  // fragment from the middle of the text.
  QTest::newRow("null userId") << with(methodRow("m3", "Cash"), "userId", nullptr)
                               << R"("userId":null,"isCustom":false})";
  // A number is accepted as an id but not as a name.
  QTest::newRow("a number name") << with(methodRow(7, "x"), "name", 5) << "fail";
  // Whole numbers can serve as ids, while 7.5 is refused and not rounded.
  QTest::newRow("a real id") << methodRow(7.5, "Card") << "fail";
  QTest::newRow("not an object") << Json("Card") << "fail";
}

void P2POffersTest::paymentMethodRowsConvert() {
  QFETCH(Json, row);
  QFETCH(QString, expected);
  QString outcome;
  // The conversion reports a bad row by throwing, so the exception is turned into text that the
  // same comparison can handle.
  try {
    const P2PPaymentMethodEntity method = paymentMethodOfRow(row);
    // Built from the entity and not from the row, so it also shows that the config carries what
    // the flat form needs.
    const PaymentMethodEntity flat = flatPaymentMethod(method);
    outcome = QStringLiteral("%1 %2 %3 %4 %5 %6 | %7 '%8' %9 user:%10 rank:%11")
                  .arg(method.id, method.name, method.type, method.currency, method.isEnabled ? "enabled" : "disabled",
                       json::toQString(method.config.dump()), flat.icon, flat.description,
                       flat.available ? "available" : "unavailable")
                  .arg(flat.userId.value_or("-"))
                  .arg(flat.popularityRank ? QString::number(*flat.popularityRank) : "-");
  } catch (const std::exception& e) {
    outcome = "fail: " + QString::fromUtf8(e.what());
  }
  if (expected == "fail")
    QVERIFY2(outcome.startsWith("fail: "), qPrintable(outcome));
  else
    QVERIFY2(outcome.startsWith(expected) || outcome.contains(expected), qPrintable(outcome));
}

void P2POffersTest::paymentMethodsAreKeptOnlyWhenTheyConvert() {
  P2POffersStack stack;
  auto& server = stack.backend.server;
  GetPaymentMethodsUseCase useCase(stack.methods);
  const Json rows = Json::array({methodRow(7, "Card"), methodRow("m2", "Bank")});
  // The list comes wrapped in "data" here and as a bare array further down; both forms are read.
  server.enqueue("GET", kMethodsPath, Reply::json(Json{{"data", rows}}));
  const auto first = test::await(useCase.call({}));
  QVERIFY2(first, qPrintable(test::failureText(first)));
  QCOMPARE(methodsText(*first), QStringLiteral("7:Card,m2:Bank"));
  // The rows are kept as the server sent them, so the id 7 is still a number in the copy though
  // the entity has it as text.
  QCOMPARE(storedText(*stack.store, kP2PPaymentMethodsKey), json::toQString(rows.dump()));
  QVERIFY(stack.store->value("p2p_timestamp_p2p_payment_methods").has_value());

  // A row that does not convert fails the request and leaves the last good list.
  server.enqueue("GET", kMethodsPath, Reply::json(Json::array({with(methodRow(8, "Cash"), "name", 5)})));
  QVERIFY(test::failureText(test::await(useCase.call({}))).startsWith("Unknown: "));
  QCOMPARE(storedText(*stack.store, kP2PPaymentMethodsKey), json::toQString(rows.dump()));
  stack.network->connected = false;
  const auto offline = test::await(useCase.call({}));
  QVERIFY2(offline, qPrintable(test::failureText(offline)));
  // The kept rows convert to the same list as the online answer, so the failed fetch between them
  // cost nothing.
  QCOMPARE(*offline, *first);

  // An object without a list is an empty list, kept as such; offline that counts as nothing kept.
  stack.network->connected = true;
  server.enqueue("GET", kMethodsPath, Reply::json(Json{{"items", rows}}));
  // "items" is not a name the list is looked for under, so its two rows are ignored and the call
  // succeeds with none.
  QCOMPARE(test::await(useCase.call({}))->size(), 0);
  QCOMPARE(storedText(*stack.store, kP2PPaymentMethodsKey), QStringLiteral("[]"));
  stack.network->connected = false;
  // The empty copy has replaced the earlier good list, and offline it gives a failure where an
  // empty success might be expected.
  QCOMPARE(test::failureText(test::await(useCase.call({}))), QStringLiteral("Network: No internet connection"));

  // A refused copy does not fail a list that arrived; the server's failure passes on.
  stack.network->connected = true;
  stack.store->failWrites = true;
  server.enqueue("GET", kMethodsPath, Reply::json(rows));
  // Both methods come back although no copy could be written.
  QCOMPARE(test::await(useCase.call({}))->size(), 2);
  server.enqueue("GET", kMethodsPath, Reply::json(Json{{"message", "down"}}, 503));
  QCOMPARE(test::failureText(test::await(useCase.call({}))), QStringLiteral("Server: down"));
}

void P2POffersTest::paymentMethodsHolderReloadsAfterAChange() {
  P2POffersStack stack;
  auto& server = stack.backend.server;
  server.on("GET", kMethodsPath, Reply::json(Json::array({methodRow(7, "Card")})));
  auto bloc =
      makeStateHolder<PaymentMethodsBloc>(std::make_shared<GetPaymentMethodsUseCase>(stack.methods),
                                          std::make_shared<payment_methods::CreatePaymentMethodUseCase>(stack.methods),
                                          std::make_shared<UpdatePaymentMethodUseCase>(stack.methods),
                                          std::make_shared<DeletePaymentMethodUseCase>(stack.methods));
  test::StateRecorder recorder(*bloc, describeMethods);
  bloc->add(PaymentMethodsRequested{});
  QVERIFY(recorder.waitIdle());
  bloc->add(PaymentMethodsRequested{});
  QVERIFY(recorder.waitIdle());
  // The first request shows a plain loading state; the second starts from a loaded list and is
  // marked as refreshing.
  QCOMPARE(recorder.take(), QStringList({"Loading(false)", "Loaded(7:Card)", "Loading(true)", "Loaded(7:Card)"}));

  server.on("POST", kMethodsPath, Reply::json(with(methodRow(8, "Cash"), "userId", "u1"), 201));
  // Replaces the earlier answer for this path, so the reload after the creation finds two methods.
  server.on("GET", kMethodsPath, Reply::json(Json::array({methodRow(7, "Card"), methodRow(8, "Cash")})));
  bloc->add(CreatePaymentMethodRequested{{"Cash", "In person", std::nullopt, "15 min", std::nullopt, "cash"}});
  QVERIFY(recorder.waitIdle());
  // "Loading(true)" belongs to the creation and "Loading(false)" to the reload it starts. The new
  // method appears because the server lists it, not because the holder adds it.
  QCOMPARE(recorder.take(), QStringList({"Loading(true)", "Loading(false)", "Loaded(7:Card,8:Cash)"}));
  // Index 2 is the creation, after two list requests. The two members given as nullopt are left
  // out of the body and not sent as null.
  QCOMPARE(json::toQString(server.requests().value(2).json().dump()),
           QStringLiteral(R"({"name":"Cash","description":"In person","processingTime":"15 min","icon":"cash"})"));

  server.on("PUT", kMethodsPath + "/8", Reply::json(Json{{"message", "Not yours"}}, 403));
  bloc->add(UpdatePaymentMethodRequested{{"8", {"Cash"}}});
  QVERIFY(recorder.waitIdle());
  // A refused update ends in the error, with no reload after it.
  QCOMPARE(recorder.take(), QStringList({"Loading(true)", "Error(Server: Not yours)"}));

  server.on("DELETE", kMethodsPath + "/8", Reply::json(Json{{"message", "deleted"}}));
  server.on("GET", kMethodsPath, Reply::json(Json::array({methodRow(7, "Card")})));
  bloc->add(DeletePaymentMethodRequested{{"8"}});
  QVERIFY(recorder.waitIdle());
  // Same pattern as the creation, and starting from an error makes no difference to it.
  QCOMPARE(recorder.take(), QStringList({"Loading(true)", "Loading(false)", "Loaded(7:Card)"}));
  QStringList sent;
  for (const auto& r : server.requests()) sent << requestText(r);
  // Skips the two loads and the creation. What remains is the reload, the refused update, the
  // deletion and its reload; the missing GET between PUT and DELETE confirms that a failed change
  // does not reload.
  QCOMPARE(sent.mid(3), QStringList({"GET /api/p2p/payment-method", "PUT /api/p2p/payment-method/8",
                                     "DELETE /api/p2p/payment-method/8", "GET /api/p2p/payment-method"}));
}

void P2POffersTest::registrationsBuildOffersAndPaymentMethodsAnew() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  const auto& preferences = fixture.preferences;
  // Asks for the interface and checks the concrete type behind it; a null cast would mean that
  // another implementation is registered.
  QVERIFY(dynamic_cast<P2POffersRepositoryImpl*>(registry.get<P2POffersRepository>().get()));
  QVERIFY(dynamic_cast<P2PPaymentMethodsRepositoryImpl*>(registry.get<P2PPaymentMethodsRepository>().get()));
  // Compares two live objects, so equal pointers could just mean a shared instance.
  QVERIFY(registry.get<P2POffersRepository>() != registry.get<P2POffersRepository>());
  QVERIFY(registry.get<GetOffersUseCase>() != registry.get<GetOffersUseCase>());
  QVERIFY(registry.get<GetPopularOffersUseCase>());
  QVERIFY(registry.get<CreateOfferUseCase>());
  QVERIFY(registry.get<GetOfferByIdUseCase>());
  QVERIFY(registry.get<UpdateOfferUseCase>());
  QVERIFY(registry.get<DeleteOfferUseCase>());
  QVERIFY(registry.get<GetPaymentMethodsUseCase>());
  // Two use cases share this class name in different namespaces, and each needs its own
  // registration.
  QVERIFY(registry.get<create_offer::CreatePaymentMethodUseCase>());
  QVERIFY(registry.get<payment_methods::CreatePaymentMethodUseCase>());
  QVERIFY(registry.get<UpdatePaymentMethodUseCase>());
  QVERIFY(registry.get<DeletePaymentMethodUseCase>());
  const auto bloc = registry.get<PaymentMethodsBloc>();
  // The first holder is still owned by the local variable, so the second cannot come to lie at its
  // address.
  QVERIFY(bloc && bloc != registry.get<PaymentMethodsBloc>());

  // The kept methods include the user's own: sign-out removes them and their stamp.
  preferences->setValue(kP2PPaymentMethodsKey, QStringLiteral("[]"));
  // The stamp is written by hand because no fetch runs in this test; the cleaner has to remove it
  // by its key.
  preferences->setValue(QStringLiteral("p2p_timestamp_p2p_payment_methods"), qint64(1));
  // The cleaner comes from the registry, so this also checks that the payment method keys were
  // registered with it.
  test::await(registry.get<UserDataCleaner>()->run());
  QVERIFY(!preferences->value(kP2PPaymentMethodsKey));
  QVERIFY(!preferences->value(QStringLiteral("p2p_timestamp_p2p_payment_methods")));
}
