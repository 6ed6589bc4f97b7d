/*
 * Checks how peer-to-peer offers, trades and the records inside them travel from JSON to models,
 * from models to entities and back to JSON. Tests start from a fixture object, change a few keys,
 * and pass it to a model's fromJson, which refuses wrong shapes with json::TypeError; toEntity
 * then applies defaults and resolves enumerations, and toJson writes the full key list.
 * Data-driven tests come in pairs, where the _data slot fills a table and its partner runs once
 * per row. The tests share no state, since each one builds its own JSON.
 */
#include "features/p2p/p2p_records_test.h"

#include <QTest>
#include <functional>

#include "features/p2p/data/models/p2p_models.h"
#include "features/p2p/p2p_fixtures.h"

using namespace qv;
using namespace qv::p2p;

namespace {

// Whether `read` succeeds: "ok", or "type error" when it throws json::TypeError.
bool p2pReads(const std::function<void()>& read) {
  // Only json::TypeError counts as a refusal. Any other exception leaves the helper and fails the
  // test, so a row expecting false cannot pass because of an unrelated error.
  try {
    read();
    return true;
  } catch (const json::TypeError&) {
    return false;
  }
}

// Returns the keys in the order the object iterates them. Comparing this list with a literal one
// therefore checks both which keys were written and their sequence.
QStringList p2pKeys(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
  return keys;
}

// Takes the object by value, so the caller's fixture stays untouched and one base can serve many
// rows. An existing key is overwritten and a new one is added, which lets calls be nested to
// change several keys.
Json p2pWith(Json object, const char* key, Json value) {
  object[key] = std::move(value);
  return object;
}

// Removes the key entirely, which is a different case from p2pWith(object, key, nullptr), where
// the key stays and holds null. Erasing a key that isn't there changes nothing.
Json p2pWithout(Json object, const char* key) {
  object.erase(key);
  return object;
}

}  // namespace

// Each row differs from a readable offer by one defect or one tolerated oddity, so a failing row
// points to a single reading rule. The first row proves that the base itself reads; without it,
// the false rows could fail for some other reason.
void P2PRecordsTest::offerReadingIsStrict_data() {
  QTest::addColumn<Json>("offer");
  QTest::addColumn<bool>("reads");
  const Json offer = test::p2pOfferJson();
  QTest::newRow("the required keys") << offer << true;
  QTest::newRow("no views") << p2pWithout(offer, "views") << false;
  QTest::newRow("views as text") << p2pWith(offer, "views", "7") << false;
  // 1e300 is a valid JSON number but far above the qint64 maximum of about 9.2e18, so it has to be
  // refused rather than converted to an integer.
  QTest::newRow("views beyond 64 bits") << p2pWith(offer, "views", 1e300) << false;
  QTest::newRow("no id") << p2pWithout(offer, "id") << false;
  // Null in a required key counts as an error, whereas an unknown status word is accepted and
  // mapped to a fallback, as offerEnumerationsMatchWholeNames shows.
  QTest::newRow("status null") << p2pWith(offer, "status", nullptr) << false;
  QTest::newRow("tradeSettings missing") << p2pWithout(offer, "tradeSettings") << false;
  QTest::newRow("priceConfig a list") << p2pWith(offer, "priceConfig", Json::array()) << false;
  // Reading checks only that priceConfig is an object. The wrongly typed members pass here and are
  // refused later by toEntity, which offerConfigurationDefaultsAndTypes covers.
  QTest::newRow("configuration members are not read")
      << p2pWith(offer, "priceConfig", Json{{"model", 3}, {"value", "x"}}) << true;
  QTest::newRow("optional keys null") << p2pWith(p2pWith(offer, "user", nullptr), "locationSettings", nullptr) << true;
  // List elements are checked one by one: the valid "a" doesn't save the list from the number
  // after it.
  QTest::newRow("systemTags with a number") << p2pWith(offer, "systemTags", Json::array({"a", 1})) << false;
  QTest::newRow("adminNotes a number") << p2pWith(offer, "adminNotes", 1) << false;
  // An optional record may be null or absent, but once it is present its own required keys apply.
  // The payment method, flag and trade rows below follow the same rule.
  QTest::newRow("user without id") << p2pWith(offer, "user", Json{{"firstName", "A"}}) << false;
  QTest::newRow("user with a review that is text")
      << p2pWith(offer, "user", Json{{"id", "u"}, {"receivedReviews", Json::array({"great"})}}) << false;
  QTest::newRow("a payment method without isEnabled")
      << p2pWith(offer, "paymentMethods", Json::array({p2pWithout(test::p2pPaymentMethodJson("a"), "isEnabled")}))
      << false;
  QTest::newRow("a payment method that is text") << p2pWith(offer, "paymentMethods", Json::array({"a"})) << false;
  QTest::newRow("a flag without offerId") << p2pWith(offer, "flag", Json{{"id", "f"}, {"userId", "u"}}) << false;
  QTest::newRow("an embedded trade") << p2pWith(offer, "trades", Json::array({test::p2pTradeJson()})) << true;
  QTest::newRow("an embedded trade without amount")
      << p2pWith(offer, "trades", Json::array({p2pWithout(test::p2pTradeJson(), "amount")})) << false;
  QTest::newRow("a list, not an object") << Json::array({offer}) << false;
}

void P2PRecordsTest::offerReadingIsStrict() {
  QFETCH(Json, offer);
  QFETCH(bool, reads);
  // The model is discarded because only success or refusal matters here. No toEntity call is made,
  // so the rows describe the reading step alone.
  QCOMPARE(p2pReads([&] { P2POfferModel::fromJson(offer); }), reads);
}

void P2PRecordsTest::offerBecomesEntity() {
  Json json = test::p2pOfferJson();
  // Fractions are cut off rather than rounded: 12.9 becomes 12 in the model, and the entity
  // carries the same 12.
  json["views"] = 12.9;
  json["priceConfig"] = Json{{"model", "margin"}, {"value", 2}, {"finalPrice", 101.5}};
  // Empty objects are used on purpose: they are present but say nothing, so toEntity has to fill
  // in every member from defaults.
  json["tradeSettings"] = Json::object();
  json["locationSettings"] = Json::object();
  json["systemTags"] = Json::array({"featured"});
  // Midnight on 3 March at two hours ahead of UTC is 22:00 on 2 March in UTC, so the expected
  // value below falls on the previous day.
  json["deletedAt"] = "2024-03-03T00:00:00+02:00";
  json["user"] = test::p2pUserJson("u1");
  json["paymentMethods"] = Json::array({test::p2pPaymentMethodJson("a"), test::p2pPaymentMethodJson("b")});
  const P2POfferModel model = P2POfferModel::fromJson(json);
  QCOMPARE(model.views, qint64(12));

  const P2POfferEntity offer = model.toEntity();
  QCOMPARE(offer.id, "o1");
  QVERIFY(offer.type == offer::P2PTradeType::sell);
  QVERIFY(offer.walletType == P2PWalletType::spot);
  QVERIFY(offer.status == P2POfferStatus::active);
  // The extra parentheses are needed because QCOMPARE is a macro: the preprocessor would otherwise
  // split the braced initializer at its commas and see too many arguments.
  QCOMPARE(offer.amountConfig, (AmountConfiguration{.total = 2.5, .min = 0.1}));
  QCOMPARE(offer.priceConfig,
           (PriceConfiguration{.model = P2PPriceModel::margin, .value = 2.0, .marketPrice = {}, .finalPrice = 101.5}));
  // Comparing with a default-constructed TradeSettings only shows that both agree. The next two
  // checks pin the actual defaults, 30 for autoCancel and public visibility, so a changed default
  // in the struct is noticed.
  QCOMPARE(offer.tradeSettings, TradeSettings{});
  QCOMPARE(offer.tradeSettings.autoCancel, qint64(30));
  QVERIFY(offer.tradeSettings.visibility == P2POfferVisibility::public_);
  QCOMPARE(offer.locationSettings, LocationSettings{});
  QVERIFY(!offer.userRequirements);
  QCOMPARE(offer.views, qint64(12));
  QCOMPARE(offer.systemTags, QStringList{"featured"});
  // The entity keeps a plain string for each embedded method instead of the whole record, in the
  // order they were sent.
  QCOMPARE(offer.paymentMethods, QStringList({"a", "b"}));
  // The entity holds the user as JSON written by the model's toJson, not as the incoming object.
  // It therefore includes the keys that toJson adds as null.
  QVERIFY(offer.user == std::optional<Json>(model.user->toJson()));
  QVERIFY(offer.user->at("firstName") == "Ada");
  QCOMPARE(offer.createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
  QCOMPARE(offer.updatedAt, QDateTime(QDate(2024, 3, 2), QTime(10, 0, 0, 500), Qt::UTC));
  QCOMPARE(offer.deletedAt, std::optional(QDateTime(QDate(2024, 3, 2), QTime(22, 0), Qt::UTC)));

  // With the optional keys left out, lists become empty while single values become nullopt.
  // Location settings are nullopt here, unlike the empty object above, which gave a present value
  // filled with defaults.
  const P2POfferEntity bare = P2POfferModel::fromJson(test::p2pOfferJson()).toEntity();
  QVERIFY(bare.systemTags.isEmpty() && bare.paymentMethods.isEmpty() && !bare.user && !bare.deletedAt);
  QVERIFY(!bare.locationSettings);
  // These values come from the fixture and differ from the defaults of 30 and public, which shows
  // that supplied settings win over defaults.
  QCOMPARE(bare.tradeSettings,
           (TradeSettings{.autoCancel = 15, .kycRequired = true, .visibility = P2POfferVisibility::private_}));
}

// Enumeration names match regardless of letter case but only as whole words: PENDINGAPPROVAL is
// recognised, while pending_approval and "pending approval" are not. An unmatched name raises no
// error and gives the fallback, which is draft for status, spot for wallet and buy for type.
void P2PRecordsTest::offerEnumerationsMatchWholeNames_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("wire");
  QTest::addColumn<QString>("text");
  QTest::newRow("status camel case") << "status"
                                     << "pendingApproval"
                                     << "P2POfferStatus.pendingApproval";
  QTest::newRow("status upper case") << "status"
                                     << "PENDINGAPPROVAL"
                                     << "P2POfferStatus.pendingApproval";
  QTest::newRow("status lower case") << "status"
                                     << "pendingapproval"
                                     << "P2POfferStatus.pendingApproval";
  QTest::newRow("status with underscore") << "status"
                                          << "pending_approval"
                                          << "P2POfferStatus.draft";
  QTest::newRow("status with blank") << "status"
                                     << "pending approval"
                                     << "P2POfferStatus.draft";
  QTest::newRow("status expired") << "status"
                                  << "Expired"
                                  << "P2POfferStatus.expired";
  QTest::newRow("wallet FUTURES") << "walletType"
                                  << "FUTURES"
                                  << "P2PWalletType.spot";
  QTest::newRow("wallet eco") << "walletType"
                              << "eco"
                              << "P2PWalletType.eco";
  QTest::newRow("wallet FIAT") << "walletType"
                               << "FIAT"
                               << "P2PWalletType.fiat";
  QTest::newRow("type Sell") << "type"
                             << "Sell"
                             << "P2PTradeType.sell";
  QTest::newRow("type p2p") << "type"
                            << "p2p"
                            << "P2PTradeType.buy";
}

void P2PRecordsTest::offerEnumerationsMatchWholeNames() {
  QFETCH(QString, key);
  QFETCH(QString, wire);
  QFETCH(QString, text);
  const P2POfferEntity offer =
      P2POfferModel::fromJson(p2pWith(test::p2pOfferJson(), key.toUtf8().constData(), json::toStd(wire))).toEntity();
  // Any key other than status or walletType is read as the trade type, so a row for a further
  // enumeration needs its own branch here. The enumerators are compared as text so that one table
  // can serve all three types.
  const QString got = key == "status"       ? p2p::text(offer.status)
                      : key == "walletType" ? p2p::text(offer.walletType)
                                            : offer::text(offer.type);
  QCOMPARE(got, text);
}

void P2PRecordsTest::offerConfigurationDefaultsAndTypes_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<Json>("map");
  QTest::addColumn<QString>("outcome");
  // Conversion to an integer truncates toward zero, so 30.9 gives 30 and -2.5 gives -2, not -3.
  // Null counts as not given and yields the default 30, but the text "30" is refused rather than
  // parsed.
  QTest::newRow("autoCancel 30.9") << "tradeSettings" << Json{{"autoCancel", 30.9}} << "autoCancel 30";
  QTest::newRow("autoCancel -2.5") << "tradeSettings" << Json{{"autoCancel", -2.5}} << "autoCancel -2";
  QTest::newRow("autoCancel null") << "tradeSettings" << Json{{"autoCancel", nullptr}} << "autoCancel 30";
  QTest::newRow("autoCancel as text") << "tradeSettings" << Json{{"autoCancel", "30"}} << "type error";
  QTest::newRow("visibility a number") << "tradeSettings" << Json{{"visibility", 1}} << "type error";
  QTest::newRow("kycRequired as text") << "tradeSettings" << Json{{"kycRequired", "true"}} << "type error";
  QTest::newRow("price value as text") << "priceConfig" << Json{{"value", "2"}} << "type error";
  QTest::newRow("price model a number") << "priceConfig" << Json{{"model", 1}} << "type error";
  QTest::newRow("total as text") << "amountConfig" << Json{{"total", "2"}} << "type error";
  QTest::newRow("empty amounts") << "amountConfig" << Json::object() << "total 0";
  // Restrictions accept mixed element kinds and turn each one into text, so "EU", 3 and true join
  // as EU|3|true. This is looser than systemTags, where a number in the list is refused.
  QTest::newRow("restrictions of any kind")
      << "locationSettings" << Json{{"city", "Oslo"}, {"restrictions", Json::array({"EU", 3, true})}}
      << "Oslo: EU|3|true";
  QTest::newRow("restrictions as text") << "locationSettings" << Json{{"restrictions", "EU"}} << "type error";
  QTest::newRow("country a number") << "locationSettings" << Json{{"country", 47}} << "type error";
  // Only the count of trades loses its fraction, from 10.7 to 10; the success rate is a real
  // number and stays 0.95.
  QTest::newRow("requirements truncated")
      << "userRequirements"
      << Json{{"minCompletedTrades", 10.7}, {"minSuccessRate", 0.95}, {"minAccountAge", 30}, {"trustedOnly", true}}
      << "10 0.95 30 true";
  // An empty object still produces a requirements value. Its numeric limits stay unset, printed as
  // "-", and trustedOnly becomes false.
  QTest::newRow("empty requirements") << "userRequirements" << Json::object() << "- - - false";
  // Offer dates are checked only when the entity is built. A trade with the same createdAt is
  // already refused by fromJson, as the trade table shows.
  QTest::newRow("createdAt yesterday") << "createdAt" << Json("yesterday") << "type error";
  QTest::newRow("deletedAt not a date") << "deletedAt" << Json("2024-13-45") << "type error";
}

void P2PRecordsTest::offerConfigurationDefaultsAndTypes() {
  QFETCH(QString, key);
  QFETCH(Json, map);
  QFETCH(QString, outcome);
  // The model is read outside the try block, so every "type error" outcome must come from
  // toEntity. If fromJson threw for one of these maps, the exception would escape and fail the row
  // instead of matching it.
  const P2POfferModel model = P2POfferModel::fromJson(p2pWith(test::p2pOfferJson(), key.toUtf8().constData(), map));
  QString got;
  try {
    const P2POfferEntity offer = model.toEntity();
    const auto opt = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    // Keys without a branch, such as priceConfig and the dates, leave the result empty if toEntity
    // succeeds. The comparison then fails, which is right because those rows all expect a type
    // error.
    if (key == "tradeSettings") got = "autoCancel " + QString::number(offer.tradeSettings.autoCancel);
    if (key == "amountConfig") got = "total " + QString::number(offer.amountConfig.total);
    if (key == "locationSettings")
      got = offer.locationSettings->city.value_or("-") + ": " + offer.locationSettings->restrictions->join('|');
    if (key == "userRequirements") {
      const UserRequirements& r = *offer.userRequirements;
      got = QStringList{opt(r.minCompletedTrades), opt(r.minSuccessRate), opt(r.minAccountAge),
                        r.trustedOnly ? "true" : "false"}
                .join(' ');
    }
  } catch (const json::TypeError&) {
    got = "type error";
  }
  QCOMPARE(got, outcome);
}

// A written offer holds every key in a fixed order, with null for whatever wasn't supplied, so
// output for a sparse offer has the same shape as for a full one.
void P2PRecordsTest::offerWritesEveryKeyInOrder() {
  Json json = test::p2pOfferJson();
  json["flag"] = Json{{"id", "f1"}, {"offerId", "o1"}, {"userId", "u3"}, {"reason", "spam"}};
  json["trades"] = Json::array({test::p2pTradeJson()});
  json["views"] = 3.7;
  const P2POfferModel model = P2POfferModel::fromJson(json);
  const Json written = model.toJson();
  // QCOMPARE leaves the function on a mismatch, so the lookups below run only once their keys are
  // known to exist in the const object.
  QCOMPARE(p2pKeys(written),
           QStringList({"id",           "userId",      "type",          "currency",         "walletType",
                        "amountConfig", "priceConfig", "tradeSettings", "locationSettings", "userRequirements",
                        "status",       "views",       "systemTags",    "adminNotes",       "createdAt",
                        "updatedAt",    "deletedAt",   "user",          "paymentMethods",   "flag",
                        "trades"}));
  QVERIFY(written["locationSettings"].is_null() && written["user"].is_null());
  // The fraction is already lost in the model, so 3.7 is written as 3 and a second read gives the
  // same value.
  QVERIFY(written["views"] == Json(3));
  QVERIFY(written["amountConfig"] == json["amountConfig"]);
  // The flag was given four keys and is written with eight; embedded records also fill their gaps
  // with null.
  QCOMPARE(p2pKeys(written["flag"]),
           QStringList({"id", "offerId", "userId", "reason", "description", "status", "createdAt", "updatedAt"}));
  // Reading the output again must give an equal model, which proves that fromJson accepts the
  // nulls toJson writes for unset keys.
  QCOMPARE(P2POfferModel::fromJson(written), model);
  QVERIFY(model.flag->text().startsWith("P2POfferFlagModel(id: f1, offerId: o1, userId: u3, reason: spam, "));
  QVERIFY(model.text().startsWith("P2POfferModel(id: o1, userId: u1, "));

  // A trade inside a user may consist of an id alone, unlike one inside an offer, which must
  // satisfy the full trade reader.
  const P2PUserModel user = P2PUserModel::fromJson(
      Json{{"id", "u1"}, {"profile", Json{{"bio", "x"}}}, {"p2pTrades", Json::array({Json{{"id", "t"}}})}});
  QCOMPARE(p2pKeys(user.toJson()), QStringList({"id", "firstName", "lastName", "email", "avatar", "profile",
                                                "emailVerified", "p2pTrades", "receivedReviews"}));
  QCOMPARE(P2PUserModel::fromJson(user.toJson()), user);
  const P2PPaymentMethodModel method = P2PPaymentMethodModel::fromJson(
      p2pWith(test::p2pPaymentMethodJson("a"), "supportedCountries", Json::array({"NO", "SE"})));
  QCOMPARE(p2pKeys(method.toJson()),
           QStringList({"id", "name", "type", "currency", "isEnabled", "config", "supportedCountries", "limits"}));
  QCOMPARE(method.supportedCountries, std::optional(QStringList({"NO", "SE"})));
}

// This writer belongs to the entity, separate from the one on the payment method model. Comparing
// the dumped text fixes key order, spacing and the explicit null for limits, which was never set;
// the two adjacent raw strings join into one.
void P2PRecordsTest::paymentMethodEntityWritesItsKeys() {
  const P2PPaymentMethodEntity method{.id = "a",
                                      .name = "Bank",
                                      .type = "BANK",
                                      .currency = "USD",
                                      .isEnabled = true,
                                      .config = Json{{"iban", true}},
                                      .supportedCountries = QStringList{"NO"}};
  const Json written = method.toJson();
  QCOMPARE(written.dump(), std::string(R"({"id":"a","name":"Bank","type":"BANK","currency":"USD","isEnabled":true,)"
                                       R"("config":{"iban":true},"supportedCountries":["NO"],"limits":null})"));
}

// Follows the same one-change-per-row scheme as the offer table, with trade rules: amounts must be
// numbers, and dates must parse at reading time, including optional ones such as expiresAt.
void P2PRecordsTest::tradeReadingIsStrict_data() {
  QTest::addColumn<Json>("trade");
  QTest::addColumn<bool>("reads");
  const Json trade = test::p2pTradeJson();
  QTest::newRow("the required keys") << trade << true;
  QTest::newRow("no updatedAt") << p2pWithout(trade, "updatedAt") << false;
  QTest::newRow("amount as text") << p2pWith(trade, "amount", "0.5") << false;
  QTest::newRow("total null") << p2pWith(trade, "total", nullptr) << false;
  QTest::newRow("createdAt not ISO") << p2pWith(trade, "createdAt", "yesterday") << false;
  QTest::newRow("expiresAt not ISO") << p2pWith(trade, "expiresAt", "soon") << false;
  QTest::newRow("paymentProof a number") << p2pWith(trade, "paymentProof", 5) << false;
  QTest::newRow("metadata a list") << p2pWith(trade, "metadata", Json::array()) << false;
  QTest::newRow("optional keys null") << p2pWith(p2pWith(p2pWith(trade, "paymentMethod", nullptr), "offer", nullptr),
                                                 "messages", nullptr)
                                      << true;
  QTest::newRow("an embedded offer") << p2pWith(trade, "offer", test::p2pOfferJson()) << true;
  // Strictness reaches through nesting: a trade is refused because the offer inside it lacks
  // views, even though the offer key itself is optional.
  QTest::newRow("an embedded offer without views")
      << p2pWith(trade, "offer", p2pWithout(test::p2pOfferJson(), "views")) << false;
  QTest::newRow("a buyer without id") << p2pWith(trade, "buyer", Json::object()) << false;
  QTest::newRow("a message without createdAt")
      << p2pWith(trade, "messages", Json::array({p2pWithout(test::p2pMessageJson(), "createdAt")})) << false;
  QTest::newRow("a message with fileSize as text")
      << p2pWith(trade, "messages", Json::array({p2pWith(test::p2pMessageJson(), "fileSize", "12")})) << false;
  QTest::newRow("a timeline entry without action")
      << p2pWith(trade, "timeline",
                 Json::array({Json{{"id", "e"}, {"tradeId", "t1"}, {"status", "s"}, {"timestamp", "2024-03-01"}}}))
      << false;
}

void P2PRecordsTest::tradeReadingIsStrict() {
  QFETCH(Json, trade);
  QFETCH(bool, reads);
  QCOMPARE(p2pReads([&] { P2PTradeModel::fromJson(trade); }), reads);
}

// Each row sets both enumerations at once. Case is ignored but underscores are not, so
// "inprogress" gives inProgress while IN_PROGRESS falls back to pending. Unknown or empty trade
// types become buy.
void P2PRecordsTest::tradeEnumerationsMatchWholeNames_data() {
  QTest::addColumn<QString>("tradeType");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("text");
  QTest::newRow("SELL, Disputed") << "SELL"
                                  << "Disputed"
                                  << "P2PTradeType.sell P2PTradeStatus.disputed";
  QTest::newRow("p2p, open") << "p2p"
                             << "open"
                             << "P2PTradeType.buy P2PTradeStatus.pending";
  QTest::newRow("buy, PAYMENTSENT") << "buy"
                                    << "PAYMENTSENT"
                                    << "P2PTradeType.buy P2PTradeStatus.paymentSent";
  QTest::newRow("Sell, paymentSent") << "Sell"
                                     << "paymentSent"
                                     << "P2PTradeType.sell P2PTradeStatus.paymentSent";
  QTest::newRow("sell, IN_PROGRESS") << "sell"
                                     << "IN_PROGRESS"
                                     << "P2PTradeType.sell P2PTradeStatus.pending";
  QTest::newRow("sell, payment_sent") << "sell"
                                      << "payment_sent"
                                      << "P2PTradeType.sell P2PTradeStatus.pending";
  QTest::newRow("empty, inprogress") << ""
                                     << "inprogress"
                                     << "P2PTradeType.buy P2PTradeStatus.inProgress";
  QTest::newRow("BUY, EXPIRED") << "BUY"
                                << "EXPIRED"
                                << "P2PTradeType.buy P2PTradeStatus.expired";
}

void P2PRecordsTest::tradeEnumerationsMatchWholeNames() {
  QFETCH(QString, tradeType);
  QFETCH(QString, status);
  QFETCH(QString, text);
  Json json = test::p2pTradeJson();
  json["tradeType"] = json::toStd(tradeType);
  json["status"] = json::toStd(status);
  const P2PTradeEntity trade = P2PTradeModel::fromJson(json).toEntity();
  // The two texts are joined with one space, so the expected column must name the type first and
  // the status second.
  QCOMPARE(trade::text(trade.tradeType) + ' ' + p2p::text(trade.status), text);
}

void P2PRecordsTest::tradeBecomesEntity() {
  Json json = test::p2pTradeJson();
  // A trade arrives with a single proof string, but the entity holds a list, so this becomes a
  // list with one element.
  json["paymentProof"] = "https://example.com/proof.png";
  json["paymentMethod"] = test::p2pPaymentMethodJson("pm1", "SEPA");
  json["offer"] = test::p2pOfferJson();
  json["buyer"] = test::p2pUserJson("u2");
  json["referenceNumber"] = "R-1";
  json["completedAt"] = "2024-03-01T12:00:00Z";
  json["chatRoomId"] = "room";
  json["metadata"] = Json{{"k", 1}};
  json["messages"] = Json::array({test::p2pMessageJson()});
  const P2PTradeModel model = P2PTradeModel::fromJson(json);
  const P2PTradeEntity trade = model.toEntity();
  QCOMPARE(trade.id, "t1");
  QCOMPARE(trade.amount, 0.5);
  QCOMPARE(trade.total, 50.0);
  // Only the name survives from the embedded payment method: the record with id pm1 and name SEPA
  // becomes the plain text SEPA.
  QCOMPARE(trade.paymentMethod, std::optional<QString>("SEPA"));
  QCOMPARE(trade.paymentProofs, std::optional(QStringList{"https://example.com/proof.png"}));
  // Offer, buyer and messages are kept in the entity as JSON produced by the models, so they are
  // compared with toJson output and not with the input, which may lack keys.
  QVERIFY(trade.offer == std::optional(model.offer->toJson()));
  QVERIFY(trade.buyer == std::optional(model.buyer->toJson()));
  QVERIFY(!trade.seller);
  QVERIFY(trade.messages == std::optional(QList<Json>{model.messages->at(0).toJson()}));
  QVERIFY(!trade.timeline);
  QCOMPARE(trade.referenceNumber, std::optional<QString>("R-1"));
  QCOMPARE(trade.completedAt, std::optional(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)));
  QVERIFY(!trade.expiresAt);
  QCOMPARE(trade.createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));

  Json bare = test::p2pTradeJson();
  // An explicit null must act like a missing method. The entity also reports missing proofs and
  // messages as nullopt, not as empty lists.
  bare["paymentMethod"] = nullptr;
  const P2PTradeEntity plain = P2PTradeModel::fromJson(bare).toEntity();
  QVERIFY(!plain.paymentMethod);
  QVERIFY(!plain.paymentProofs);
  QVERIFY(!plain.messages && !plain.offer && !plain.buyer);
}

void P2PRecordsTest::tradeMessagesAndTimeline() {
  const P2PTradeMessageModel text = P2PTradeMessageModel::fromJson(test::p2pMessageJson());
  // The two flags treat absence differently: isRead becomes false and is written as false, while
  // isSystemMessage stays unset and is written as null, so "not stated" remains distinct from
  // "no".
  QCOMPARE(text.isRead, false);
  QVERIFY(!text.isSystemMessage);
  QVERIFY(!text.fileSize);
  QVERIFY(text.toJson()["isSystemMessage"].is_null());
  QVERIFY(text.toJson()["isRead"] == Json(false));

  Json file = test::p2pMessageJson("m2");
  file["type"] = "FILE";
  file["fileUrl"] = "file:///etc/passwd";
  file["fileName"] = "../../evil.exe";
  // A fractional size is truncated to whole bytes, giving 12, whereas the same field sent as text
  // is refused, as the trade table shows.
  file["fileSize"] = 12.7;
  file["isRead"] = true;
  file["isSystemMessage"] = false;
  const P2PTradeMessageModel attachment = P2PTradeMessageModel::fromJson(file);
  QCOMPARE(attachment.fileSize, std::optional<qint64>(12));
  QCOMPARE(attachment.isSystemMessage, std::optional(false));
  QCOMPARE(attachment.isRead, true);
  // The names are kept as sent: only a later, checked download may use them.
  QCOMPARE(attachment.fileName, std::optional<QString>("../../evil.exe"));
  QCOMPARE(P2PTradeMessageModel::fromJson(attachment.toJson()), attachment);
  QCOMPARE(p2pKeys(attachment.toJson()),
           QStringList({"id", "tradeId", "userId", "message", "type", "createdAt", "fileUrl", "fileName", "fileType",
                        "fileSize", "isSystemMessage", "isRead", "metadata"}));

  const P2PTradeTimelineModel entry = P2PTradeTimelineModel::fromJson(Json{{"id", "e1"},
                                                                           {"tradeId", "t1"},
                                                                           {"action", "PAYMENT_SENT"},
                                                                           {"status", "PAYMENT_SENT"},
                                                                           {"timestamp", "2024-03-01T10:10:00Z"},
                                                                           {"note", "sent"}});
  QCOMPARE(entry.timestamp, QDateTime(QDate(2024, 3, 1), QTime(10, 10), Qt::UTC));
  QCOMPARE(p2pKeys(entry.toJson()),
           QStringList({"id", "tradeId", "action", "status", "timestamp", "userId", "note", "metadata"}));
  // Timestamps are written in UTC with milliseconds, so 10:10:00Z comes back as 10:10:00.000Z. The
  // text changes but the moment doesn't, which is why the models, not the strings, are compared
  // after the second read.
  QVERIFY(entry.toJson()["timestamp"] == Json("2024-03-01T10:10:00.000Z"));
  QCOMPARE(P2PTradeTimelineModel::fromJson(entry.toJson()), entry);
}

void P2PRecordsTest::tradeWritesEveryKeyInOrder() {
  Json json = test::p2pTradeJson();
  json["offer"] = test::p2pOfferJson();
  json["seller"] = test::p2pUserJson("u1");
  json["timeline"] = Json::array(
      {Json{{"id", "e1"}, {"tradeId", "t1"}, {"action", "A"}, {"status", "S"}, {"timestamp", "2024-03-01T10:00"}}});
  const P2PTradeModel model = P2PTradeModel::fromJson(json);
  const Json written = model.toJson();
  // As with offers, unset keys are written as null and the order is fixed, with plain values first
  // and embedded records at the end.
  QCOMPARE(p2pKeys(written),
           QStringList({"id",          "offerId",      "buyerUserId",    "sellerUserId",    "currency",   "amount",
                        "price",       "total",        "status",         "tradeType",       "createdAt",  "updatedAt",
                        "completedAt", "expiresAt",    "lastResponseAt", "referenceNumber", "chatRoomId", "escrowId",
                        "disputeId",   "paymentProof", "buyerNote",      "sellerNote",      "adminNote",  "metadata",
                        "offer",       "buyer",        "seller",         "paymentMethod",   "messages",   "timeline"}));
  QVERIFY(written["createdAt"] == Json("2024-03-01T10:00:00.000Z"));
  QVERIFY(written["buyer"].is_null() && written["paymentMethod"].is_null() && written["messages"].is_null());
  QVERIFY(written["offer"] == model.offer->toJson());
  // The round trip also covers the nested offer, seller and timeline, because each is written by
  // its own toJson and read back through its own strict reader.
  QCOMPARE(P2PTradeModel::fromJson(written), model);
  QVERIFY(model.text().startsWith("P2PTradeModel(id: t1, offerId: o1, "));
  QCOMPARE(p2p::text(P2PTradeStatus::paymentSent), "P2PTradeStatus.paymentSent");
}
