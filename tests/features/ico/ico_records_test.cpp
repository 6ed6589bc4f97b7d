/*
 * Checks how JSON answers become models with `fromJson`, then entities with `toEntity`, and how
 * models are written back with `toJson`. Most cases take a valid fixture, change one key, and
 * expect either a given value or a `json::TypeError`, which `icoReadFails` turns into a bool.
 * Where the failure arises matters: most wrong values stop the reading, but a few nested ones stop
 * only the conversion. Dates that default to the present come from a `ManualClock`, so they can be
 * compared exactly. The tests share no state, and each builds its own records.
 */
#include "features/ico/ico_records_test.h"

#include <QTest>
#include <cmath>

#include "core/time/clock.h"
#include "features/ico/data/models/creator_models.h"
#include "features/ico/data/models/ico_models.h"
#include "features/ico/ico_fixtures.h"
#include "support/test_support.h"

// Needed before the enum is used as a table column below, and at global scope like the declaration
// for Json.
Q_DECLARE_METATYPE(qv::ico::CreatorTokenStatus)

using namespace qv;
using namespace qv::ico;

namespace {

// Only a `json::TypeError` counts as a failed read. A normal return gives false, and an exception
// of another type passes through to the test, so a different error is not mistaken for the
// expected one.
template <class Read>
bool icoReadFails(Read&& read) {
  try {
    read();
  } catch (const json::TypeError&) {
    return true;
  }
  return false;
}

// Gives the expected instant as a UTC date, so comparisons don't depend on the time zone of the
// machine.
QDateTime utc(const char* iso) {
  return QDateTime::fromMSecsSinceEpoch(test::utcMs(iso), Qt::UTC);
}

}  // namespace

// Creator tokens are read leniently: a missing key gets a default, where the offerings and
// investors further down fail on a missing required key.
void IcoRecordsTest::creatorTokensTakeTheirDefaults() {
  ManualClock clock;
  const CreatorTokenEntity full = CreatorTokenModel::fromJson(test::creatorToken("7"), clock).toEntity();
  QCOMPARE(full.id, QStringLiteral("7"));
  QCOMPARE(full.status, CreatorTokenStatus::active);
  QCOMPARE(full.totalSupply, 1000000.0);
  QCOMPARE(full.currentRaised, 12500.5);
  QCOMPARE(full.startDate, utc("2024-03-01T10:00:00.000Z"));

  const CreatorTokenModel bare = CreatorTokenModel::fromJson(Json::object(), clock);
  // A missing id becomes the text "null", not an empty string, while a missing name becomes empty.
  // Code that looks for tokens without an id can't test for emptiness.
  QCOMPARE(bare.id, QStringLiteral("null"));
  QCOMPARE(bare.name, QString());
  // A missing status reads as PENDING and so converts to pending. A status that is present but
  // unknown converts to draft instead, as the table below shows.
  QCOMPARE(bare.status, QStringLiteral("PENDING"));
  QCOMPARE(bare.toEntity().status, CreatorTokenStatus::pending);
  QCOMPARE(bare.totalSupply, 0.0);
  QCOMPARE(bare.currentRaised, 0.0);
  // No start date, or one that is not a date, is the time of reading.
  QCOMPARE(bare.startDate, clock.now());
  QCOMPARE(CreatorTokenModel::fromJson(test::with(test::creatorToken("1"), "endDate", "soon"), clock).endDate,
           clock.now());

  // Numeric and null ids keep their text form; null texts are empty.
  QCOMPARE(CreatorTokenModel::fromJson(Json{{"id", 42}}, clock).id, QStringLiteral("42"));
  QCOMPARE(CreatorTokenModel::fromJson(Json{{"id", nullptr}, {"name", nullptr}}, clock).name, QString());

  // The amount raised falls back to "raisedAmount" only when "currentRaised" is missing or null.
  Json raised = test::without(test::creatorToken("1"), "currentRaised");
  // With `currentRaised` removed, the fallback supplies 300. The next step adds `currentRaised`
  // again and leaves the 300 in place, so the result 5 shows which key wins.
  raised["raisedAmount"] = 300;
  QCOMPARE(CreatorTokenModel::fromJson(raised, clock).currentRaised, 300.0);
  raised["currentRaised"] = 5;
  QCOMPARE(CreatorTokenModel::fromJson(raised, clock).currentRaised, 5.0);
}

// Case is ignored, and "success" and "completed" share one enum value. Unknown and empty texts
// both end as draft, so a new backend status would show as draft until it is mapped.
void IcoRecordsTest::creatorTokenStatusesFollowTheRule_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<CreatorTokenStatus>("expected");
  QTest::newRow("success") << "success" << CreatorTokenStatus::completed;
  QTest::newRow("SuCcEsS") << "SuCcEsS" << CreatorTokenStatus::completed;
  QTest::newRow("COMPLETED") << "COMPLETED" << CreatorTokenStatus::completed;
  QTest::newRow("draft") << "draft" << CreatorTokenStatus::draft;
  QTest::newRow("Pending") << "Pending" << CreatorTokenStatus::pending;
  QTest::newRow("REJECTED") << "REJECTED" << CreatorTokenStatus::rejected;
  QTest::newRow("unknown") << "LIVE" << CreatorTokenStatus::draft;
  QTest::newRow("empty") << "" << CreatorTokenStatus::draft;
}

void IcoRecordsTest::creatorTokenStatusesFollowTheRule() {
  QFETCH(QString, status);
  QFETCH(CreatorTokenStatus, expected);
  ManualClock clock;
  // The status goes in through the JSON and comes out through the entity, so the row covers both
  // reading and conversion.
  const Json token = test::with(test::creatorToken("1"), "status", json::toStd(status));
  QCOMPARE(CreatorTokenModel::fromJson(token, clock).toEntity().status, expected);
  QCOMPARE(creatorTokenStatusName(CreatorTokenStatus::completed), QStringLiteral("completed"));
}

// Defaults stand in for missing keys, not for values of the wrong kind: the text "0.05" is not
// parsed as a number, nor is 5 turned into a name.
void IcoRecordsTest::creatorTokenValuesOfTheWrongKindFail_data() {
  QTest::addColumn<Json>("token");
  QTest::newRow("tokenPrice as text") << test::with(test::creatorToken("1"), "tokenPrice", "0.05");
  QTest::newRow("name as number") << test::with(test::creatorToken("1"), "name", 5);
  QTest::newRow("totalSupply as text") << test::with(test::creatorToken("1"), "totalSupply", "1000");
  // `currentRaised` is taken out first so that the amount has to come from `raisedAmount`, whose
  // text value must then fail.
  QTest::newRow("raisedAmount as text") << test::with(test::without(test::creatorToken("1"), "currentRaised"),
                                                      "raisedAmount", "3");
  // An array fails, although an empty object is accepted and filled with defaults.
  QTest::newRow("not an object") << Json::array({1});
}

void IcoRecordsTest::creatorTokenValuesOfTheWrongKindFail() {
  QFETCH(Json, token);
  ManualClock clock;
  QVERIFY(icoReadFails([&] { CreatorTokenModel::fromJson(token, clock); }));
}

// An answer may be an object of lists by status or one plain list; both end as a single sequence
// of tokens.
void IcoRecordsTest::creatorTokenAnswersJoinTheirLists() {
  ManualClock clock;
  // Reduces an answer to its ids in order, so one comparison checks both which tokens were read
  // and how they were joined.
  const auto ids = [&clock](const Json& body) {
    QStringList out;
    for (const CreatorTokenModel& token : creatorTokensOfAnswer(body, clock)) out << token.id;
    return out;
  };
  // The completed list is put first in the body, yet A1 and A2 must precede C: the reader sets the
  // order of the groups, not the sender. The null group counts as an empty list.
  const Json grouped{{"completed", Json::array({test::creatorToken("C")})},
                     {"pending", nullptr},
                     {"active", Json::array({test::creatorToken("A1"), test::creatorToken("A2")})}};
  QCOMPARE(ids(grouped), QStringList({"A1", "A2", "C"}));
  QCOMPARE(ids(Json::object()), QStringList());
  // A plain list keeps the order it was sent in; 2 before 1 shows that nothing is sorted by id.
  QCOMPARE(ids(Json::array({test::creatorToken("2"), test::creatorToken("1")})), QStringList({"2", "1"}));
  // Three levels are checked: the body, a group and an element. A wrong kind at any of them fails
  // the whole answer and doesn't drop the bad part.
  QVERIFY(icoReadFails([&] { ids(Json("tokens")); }));
  QVERIFY(icoReadFails([&] { ids(Json{{"active", "A"}}); }));
  QVERIFY(icoReadFails([&] { ids(Json::array({1})); }));
}

// Follows a launch form from JSON to the checked data and on to the body that is posted.
void IcoRecordsTest::launchDataIsReadAndPosted() {
  const Json form{{"name", " Moon Token "},
                  {"symbol", "MOON"},
                  {"totalSupply", 1000},
                  {"tokenPrice", 0.5},
                  {"targetAmount", 500},
                  {"startDate", "2024-05-01T00:00:00Z"},
                  {"endDate", "2024-06-01T00:00:00Z"}};
  const CreatorLaunchData data = creatorLaunchDataFromJson(form);
  // The spaces around the name are trimmed on reading, so they don't reach the posted body.
  QCOMPARE(data.name, QStringLiteral("Moon Token"));
  QCOMPARE(data.tokenPrice, std::optional<double>(0.5));
  const Json body = creatorLaunchBody(data);
  // The body has a `tokensForSale` key although the form has none. The comparison also fixes the
  // order of the keys.
  QCOMPARE(test::jsonKeys(body), (std::vector<std::string>{"name", "symbol", "totalSupply", "tokensForSale",
                                                           "tokenPrice", "targetAmount", "startDate", "endDate"}));
  // The date is written in one form with milliseconds: 00:00:00Z goes in and 00:00:00.000Z comes
  // out. The quotes belong to the dumped JSON text.
  QCOMPARE(test::dumped(body["startDate"]), QStringLiteral("\"2024-05-01T00:00:00.000Z\""));

  // Each form breaks one rule: a name is required, a symbol can't be blank, the supply must be a
  // number, the target can't be negative, and the end (1 April) can't precede the start (1 May).
  // The last one is not an object. The dumped record in the message tells which case failed, since
  // all share one line.
  for (const Json& bad :
       {test::without(form, "name"), test::with(form, "symbol", " "), test::with(form, "totalSupply", "many"),
        test::with(form, "targetAmount", -1), test::with(form, "endDate", "2024-04-01T00:00:00Z"), Json::array()})
    QVERIFY2(icoReadFails([&] { creatorLaunchDataFromJson(bad); }), bad.dump().c_str());
}

// Investors have no fallback for a missing or unreadable date, unlike creator tokens, and their
// nested user and offering are required.
void IcoRecordsTest::investorsReadStrictlyAndWriteBack() {
  const Json sent = test::creatorInvestor("u1");
  const CreatorInvestorModel model = CreatorInvestorModel::fromJson(sent);
  QCOMPARE(model.user.avatar, std::optional<QString>("https://cdn.example.com/a.png"));
  // Comparing text catches a changed key order or number form as well as a changed value. The next
  // check reads the written record again and must get an equal model.
  QCOMPARE(test::dumped(model.toJson()), test::dumped(sent));
  QCOMPARE(CreatorInvestorModel::fromJson(model.toJson()), model);
  // The text form is fixed in full: whole doubles keep their decimal, as in 0.0 and 5010.0, and
  // the date keeps its milliseconds.
  QCOMPARE(model.toString(),
           QStringLiteral("CreatorInvestorModel(userId: u1, offeringId: o1, totalCost: 250.5, rejectedCost: 0.0, "
                          "totalTokens: 5010.0, lastTransactionDate: 2024-03-02T08:30:00.000Z, "
                          "user: InvestorUserModel(firstName: Ada, lastName: Lovelace, "
                          "avatar: https://cdn.example.com/a.png), offering: InvestorOfferingModel(name: Token One, "
                          "symbol: T1, icon: https://cdn.example.com/t1.png))"));
  const CreatorInvestorEntity entity = model.toEntity();
  QCOMPARE(entity.user.firstName, QStringLiteral("Ada"));
  QCOMPARE(entity.offering.symbol, QStringLiteral("T1"));

  // Null avatar and icon read as absent and write back as null.
  Json nulls = sent;
  nulls["user"]["avatar"] = nullptr;
  nulls["offering"]["icon"] = nullptr;
  const CreatorInvestorModel bare = CreatorInvestorModel::fromJson(nulls);
  QCOMPARE(bare.user.avatar, std::nullopt);
  QCOMPARE(bare.offering.icon, std::nullopt);
  QCOMPARE(test::dumped(bare.toJson()), test::dumped(nulls));
  // The two models differ only in the nested avatar and icon, so this fails if equality stops at
  // the outer fields.
  QVERIFY(!(bare == model));

  // An integer amount reads as a double.
  QCOMPARE(CreatorInvestorModel::fromJson(test::with(sent, "totalTokens", 42)).totalTokens, 42.0);

  // The bad value lies one level down, where `with` can't reach, so a copy is edited directly.
  Json badUser = sent;
  badUser["user"]["firstName"] = 1;
  for (const Json& bad : {test::without(sent, "lastTransactionDate"),
                          test::with(sent, "lastTransactionDate", "yesterday"), test::with(sent, "totalCost", "250"),
                          test::without(sent, "offering"), test::with(sent, "user", nullptr), badUser})
    QVERIFY2(icoReadFails([&] { CreatorInvestorModel::fromJson(bad); }), bad.dump().c_str());
}

// A page must be an object with an `items` list. The bare list of investors in the loop fails,
// although a bare list is accepted for creator tokens.
void IcoRecordsTest::investorPagesNeedTheirItems() {
  QCOMPARE(creatorInvestorsOfAnswer(Json{{"items", Json::array()}}).size(), 0);
  QCOMPARE(creatorInvestorsOfAnswer(test::investorPage(3)).size(), 3);
  Json oneBad = test::investorPage(2);
  // Only the second of two investors is damaged, yet the whole page must fail; a bad entry is not
  // skipped.
  oneBad["items"][1].erase("lastTransactionDate");
  for (const Json& bad : {Json::array({test::creatorInvestor("u1")}), Json::object(), oneBad})
    QVERIFY2(icoReadFails([&] { creatorInvestorsOfAnswer(bad); }), bad.dump().c_str());
}

// Fills an offering with token detail, lists and many optional keys, then checks what reaches the
// entity and what is written back.
void IcoRecordsTest::offeringsReadTheirTokenDetailAndLists() {
  Json sent = test::icoOffering("o1");
  sent["tokenDetail"] = test::icoTokenDetail("GOVERNANCE");
  sent["phases"] = Json::array({test::icoPhase("p1"), test::icoPhase("p2")});
  sent["currentPhase"] = test::icoPhase("p1");
  sent["teamMembers"] = Json::array({Json{{"id", "m1"},
                                          {"offeringId", "o1"},
                                          {"name", "Grace"},
                                          {"role", "CTO"},
                                          {"avatar", "https://cdn.example.com/g.png"},
                                          {"linkedin", "https://linkedin.com/in/g"}}});
  sent["roadmapItems"] = Json::array({Json{{"id", "r1"},
                                           {"offeringId", "o1"},
                                           {"title", "Mainnet"},
                                           {"description", "Launch"},
                                           {"date", "Q3 2024"},
                                           {"completed", false}}});
  sent["featured"] = true;
  sent["currentRaised"] = 2500;
  sent["priceChange"] = -1.5;
  sent["website"] = "https://example.com";
  sent["reviewNotes"] = "ok";
  sent["submittedAt"] = "2024-02-01T00:00:00Z";
  sent["daysRemaining"] = 20;

  const IcoOfferingModel model = IcoOfferingModel::fromJson(sent);
  const IcoOfferingEntity e = model.toEntity();
  // The entity has no separate token detail: its type, chain, description, supply and links are
  // lifted out of the nested record. Governance and Solana differ from the defaults, so a lost
  // detail would show.
  QCOMPARE(e.tokenType, IcoTokenType::governance);
  QCOMPARE(e.blockchain, QStringLiteral("Solana"));
  QCOMPARE(e.description, QStringLiteral("A governance token"));
  QCOMPARE(e.totalSupply, std::optional<double>(1000000));
  QCOMPARE(e.salePercentage, std::optional<double>(25));
  QVERIFY(e.links.has_value());
  QCOMPARE(e.links->twitter, std::optional<QString>("https://x.com/token"));
  // Links are optional one by one: `discord` was not sent and stays empty while `twitter` is
  // filled.
  QCOMPARE(e.links->discord, std::nullopt);
  QCOMPARE(e.phases.size(), 2);
  QCOMPARE(e.phases[1].id, QStringLiteral("p2"));
  QCOMPARE(e.currentPhase->duration, 30);
  QCOMPARE(e.nextPhase, std::nullopt);
  QCOMPARE(e.teamMembers[0].linkedin, std::optional<QString>("https://linkedin.com/in/g"));
  QCOMPARE(e.teamMembers[0].bio, std::nullopt);
  // A roadmap date is free text and is not parsed, so "Q3 2024" is valid here although it would
  // fail as a start date.
  QCOMPARE(e.roadmapItems[0].date, QStringLiteral("Q3 2024"));
  // The entity's `raisedAmount` is filled from the JSON key `currentRaised`; the integer 2500
  // arrives as a double.
  QCOMPARE(e.raisedAmount, 2500.0);
  QCOMPARE(e.priceChange, std::optional<double>(-1.5));
  QVERIFY(e.featured);
  QVERIFY(!e.isPaused && !e.isFlagged);
  QCOMPARE(e.startDate, utc("2024-03-01T00:00:00.000Z"));

  // The nested records write their keys back in order.
  QCOMPARE(test::dumped(model.tokenDetail->toJson()), test::dumped(sent["tokenDetail"]));
  QCOMPARE(test::dumped(model.phases[0].toJson()), test::dumped(test::icoPhase("p1")));
  // Only the keys are compared, because `bio` and `twitter` were not sent but are still written. A
  // comparison with the sent text would fail on these two.
  QCOMPARE(test::jsonKeys(model.teamMembers[0].toJson()),
           (std::vector<std::string>{"id", "offeringId", "name", "role", "avatar", "bio", "linkedin", "twitter"}));
  QCOMPARE(test::dumped(model.roadmapItems[0].toJson()), test::dumped(sent["roadmapItems"][0]));

  // A link that is not text fails the conversion, not the reading.
  sent["tokenDetail"]["links"]["github"] = 5;
  // The model is built outside the checked call, so an error in reading would escape and fail the
  // test. Only `toEntity` can satisfy the check, which means that callers must expect conversion
  // to throw as well.
  const IcoOfferingModel badLinks = IcoOfferingModel::fromJson(sent);
  QVERIFY(icoReadFails([&] { badLinks.toEntity(); }));
}

// An offering without token detail becomes a utility token on Ethereum.
void IcoRecordsTest::offeringsWithoutOptionalKeysTakeDefaults() {
  const IcoOfferingEntity e = IcoOfferingModel::fromJson(test::icoOffering("o1")).toEntity();
  QCOMPARE(e.tokenType, IcoTokenType::utility);
  QCOMPARE(e.blockchain, QStringLiteral("Ethereum"));
  QCOMPARE(e.description, QString());
  // Absent supply figures stay empty and don't become 0, so "not sent" can be told from a real
  // zero. The amount raised below is different: it defaults to 0.0.
  QCOMPARE(e.totalSupply, std::nullopt);
  QCOMPARE(e.tokensForSale, std::nullopt);
  QCOMPARE(e.salePercentage, std::nullopt);
  QCOMPARE(e.links, std::nullopt);
  QVERIFY(e.phases.isEmpty() && e.teamMembers.isEmpty() && e.roadmapItems.isEmpty());
  QVERIFY(!e.featured);
  QCOMPARE(e.raisedAmount, 0.0);
  QCOMPARE(e.priceChange, std::nullopt);
  QCOMPARE(e.website, std::nullopt);
  QCOMPARE(e.participants, 12);
}

// Expected values are texts, so the two enums need no metatype here. Unlike a creator token's
// status, "success" keeps its own value, and the unknown "LIVE" gives pending and not draft. An
// unknown token type falls back to utility.
void IcoRecordsTest::offeringStatusesAndTokenTypes_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("tokenType");
  QTest::addColumn<QString>("expectedStatus");
  QTest::addColumn<QString>("expectedType");
  QTest::newRow("active") << "active"
                          << "Governance"
                          << "IcoOfferingStatus.active"
                          << "IcoTokenType.governance";
  QTest::newRow("AcTiVe") << "AcTiVe"
                          << "GOVERNANCE"
                          << "IcoOfferingStatus.active"
                          << "IcoTokenType.governance";
  QTest::newRow("success") << "Success"
                           << "payment"
                           << "IcoOfferingStatus.success"
                           << "IcoTokenType.payment";
  QTest::newRow("unknown") << "LIVE"
                           << "meme"
                           << "IcoOfferingStatus.pending"
                           << "IcoTokenType.utility";
  QTest::newRow("rejected") << "REJECTED"
                            << "SECURITY"
                            << "IcoOfferingStatus.rejected"
                            << "IcoTokenType.security";
}

void IcoRecordsTest::offeringStatusesAndTokenTypes() {
  QFETCH(QString, status);
  QFETCH(QString, tokenType);
  QFETCH(QString, expectedStatus);
  QFETCH(QString, expectedType);
  // Status and type come from different levels of the record, the type from the nested detail, so
  // one offering can carry both.
  Json sent = test::icoOffering("o1", json::toStd(status));
  sent["tokenDetail"] = test::icoTokenDetail(json::toStd(tokenType));
  const IcoOfferingEntity e = IcoOfferingModel::fromJson(sent).toEntity();
  QCOMPARE(icoOfferingStatusText(e.status), expectedStatus);
  QCOMPARE(icoTokenTypeText(e.tokenType), expectedType);
}

// Each row changes one thing in a valid offering. Optional keys may be missing, but once present
// they must have the right kind, and a fault in a nested record fails the offering that holds it.
void IcoRecordsTest::offeringsFailAsAWhole_data() {
  QTest::addColumn<Json>("offering");
  const Json base = test::icoOffering("o1");
  // A fractional count is refused here, not cut to 12. The investor count in the statistics
  // behaves differently and is truncated.
  QTest::newRow("participants 12.5") << test::with(base, "participants", 12.5);
  QTest::newRow("no userId") << test::without(base, "userId");
  QTest::newRow("planId as number") << test::with(base, "planId", 3);
  // A bad date doesn't fall back to the clock as it does for creator tokens.
  QTest::newRow("bad start date") << test::with(base, "startDate", "March");
  QTest::newRow("featured as text") << test::with(base, "featured", "yes");
  QTest::newRow("reviewNotes as number") << test::with(base, "reviewNotes", 1);
  QTest::newRow("bad approvedAt") << test::with(base, "approvedAt", "later");
  QTest::newRow("daysRemaining 2.5") << test::with(base, "daysRemaining", 2.5);
  QTest::newRow("phase element not an object") << test::with(base, "phases", Json::array({1}));
  QTest::newRow("phase without duration")
      << test::with(base, "phases", Json::array({test::without(test::icoPhase("p1"), "duration")}));
  QTest::newRow("token detail without links")
      << test::with(base, "tokenDetail", test::without(test::icoTokenDetail(), "links"));
  // The item is otherwise complete, so `completed` is the only value that can make it fail.
  QTest::newRow("roadmap completed as text") << test::with(base, "roadmapItems",
                                                           Json::array({Json{{"id", "r"},
                                                                             {"offeringId", "o"},
                                                                             {"title", "t"},
                                                                             {"description", "d"},
                                                                             {"date", "Q1"},
                                                                             {"completed", "no"}}}));
}

void IcoRecordsTest::offeringsFailAsAWhole() {
  QFETCH(Json, offering);
  // Conversion is not called, so each row must fail during reading.
  QVERIFY(icoReadFails([&] { IcoOfferingModel::fromJson(offering); }));
}

void IcoRecordsTest::transactionsCarryTheirOfferingAndTokens() {
  ManualClock clock;
  const Json sent = test::icoTransaction("t1");
  const IcoTransactionModel model = IcoTransactionModel::fromJson(sent);
  QCOMPARE(test::dumped(model.toJson()), test::dumped(sent));
  QCOMPARE(IcoTransactionModel::fromJson(model.toJson()), model);
  // The clock is passed to the conversion and not to the reading: the model can hold a missing
  // creation time, and `toEntity` fills it in.
  const IcoTransactionEntity e = model.toEntity(clock);
  // The token count is not in the record; it is the amount divided by the price, 500 / 0.25 =
  // 2000.
  QCOMPARE(e.tokens, 2000.0);
  QCOMPARE(e.offeringName, QStringLiteral("Offering o1"));
  QCOMPARE(e.offeringSymbol, QStringLiteral("OFo1"));
  QCOMPARE(e.status, IcoTransactionStatus::released);
  QCOMPARE(e.createdAt, utc("2024-03-05T12:00:00.000Z"));
  QCOMPARE(e.walletAddress, std::optional<QString>("0xabc"));
  QCOMPARE(e.notes, std::nullopt);
  QCOMPARE(e.releaseUrl, QStringLiteral("https://example.com/release/t1"));

  // Without the offering: empty texts; without a creation time: now.
  const IcoTransactionEntity bare =
      IcoTransactionModel::fromJson(test::without(test::without(sent, "offering"), "createdAt")).toEntity(clock);
  // The name, symbol and icon are copied from the nested offering. Without it they are empty
  // texts, not optional values, so a display must cope with blanks.
  QCOMPARE(bare.offeringName, QString());
  QCOMPARE(bare.offeringSymbol, QString());
  QCOMPARE(bare.offeringIcon, QString());
  QCOMPARE(bare.createdAt, clock.now());

  for (const char* status : {"released", "ReLeAsEd"})
    QCOMPARE(IcoTransactionModel::fromJson(test::with(sent, "status", status)).toEntity(clock).status,
             IcoTransactionStatus::released);
  // An unknown status is shown as pending and doesn't fail the record.
  QCOMPARE(IcoTransactionModel::fromJson(test::with(sent, "status", "PAID")).toEntity(clock).status,
           IcoTransactionStatus::pending);
  QCOMPARE(icoTransactionStatusText(IcoTransactionStatus::verification),
           QStringLiteral("IcoTransactionStatus.verification"));

  // A price of 0 gives a count that is not finite, carried as it comes.
  QVERIFY(std::isinf(IcoTransactionModel::fromJson(test::with(sent, "price", 0)).toEntity(clock).tokens));
  // An offering name that is not text fails the conversion.
  Json badName = sent;
  badName["offering"]["name"] = 5;
  // An offering that is an object passes the reading whatever its name holds, and the name is
  // checked only on conversion. An offering that is plain text already fails on reading, as the
  // next test shows.
  const IcoTransactionModel badNameModel = IcoTransactionModel::fromJson(badName);
  QVERIFY(icoReadFails([&] { badNameModel.toEntity(clock); }));
}

void IcoRecordsTest::transactionsFailWithoutTheirRequiredKeys() {
  const Json sent = test::icoTransaction("t1");
  // `releaseUrl` fails both as null and when missing. `createdAt` may be left out, but a value
  // that is not a date is an error. Notes may be null but not a number.
  for (const Json& bad :
       {test::with(sent, "releaseUrl", nullptr), test::without(sent, "releaseUrl"), test::with(sent, "amount", "500"),
        test::with(sent, "createdAt", "today"), test::with(sent, "offering", "o1"), test::with(sent, "notes", 3)})
    QVERIFY2(icoReadFails([&] { IcoTransactionModel::fromJson(bad); }), bad.dump().c_str());
}

void IcoRecordsTest::portfolioStatsAndPerformancePoints() {
  const IcoPortfolioModel portfolio = IcoPortfolioModel::fromJson(test::icoPortfolio());
  QCOMPARE(test::dumped(portfolio.toJson()), test::dumped(test::icoPortfolio()));
  const IcoPortfolioEntity p = portfolio.toEntity();
  QCOMPARE(p.totalProfitLoss, 300.5);
  QCOMPARE(p.roi, 20.03);
  // The portfolio record has no investments, so the count and the list start out empty after
  // conversion.
  QCOMPARE(p.investmentCount, 0);
  QVERIFY(p.investments.isEmpty());
  QCOMPARE(IcoPortfolioEntity::empty(), IcoPortfolioEntity{});
  QVERIFY(icoReadFails([] { IcoPortfolioModel::fromJson(test::without(test::icoPortfolio(), "roi")); }));
  QVERIFY(icoReadFails([] { IcoPortfolioModel::fromJson(test::with(test::icoPortfolio(), "roi", "20")); }));

  const IcoStatsModel stats = IcoStatsModel::fromJson(test::icoStats());
  // The count is cut, not rounded: 15.99 gives 15. The check with -3.7 gives -3, which shows that
  // it is cut towards zero, where rounding down would give -4.
  QCOMPARE(stats.totalInvestors, 15);
  QCOMPARE(stats.successfulOfferings, 42);
  QCOMPARE(IcoStatsModel::fromJson(test::with(test::icoStats(), "totalInvestors", -3.7)).totalInvestors, -3);
  QCOMPARE(stats, IcoStatsModel::fromJson(test::icoStats()));
  // Equal values must have equal hashes, or the model could not serve as a key in a Qt hash.
  QCOMPARE(qHash(stats), qHash(IcoStatsModel::fromJson(test::icoStats())));
  QVERIFY(!(stats == IcoStatsModel::fromJson(test::with(test::icoStats(), "roiGrowth", 2))));
  // The integers 3 and 1 appear as 3.0 and 1.0 because growth is held as a double, while the
  // investor count prints without a decimal.
  QCOMPARE(stats.toString(),
           QStringLiteral("IcoStatsModel(totalRaised: 1250000.5, raisedGrowth: 12.5, successfulOfferings: 42, "
                          "offeringsGrowth: 3.0, totalInvestors: 15, investorsGrowth: -2.5, averageROI: 18.25, "
                          "roiGrowth: 1.0)"));
  // Values can't be compared with the fixture, because 15.99 was already cut to 15 on reading;
  // only the keys and their order are.
  QCOMPARE(test::jsonKeys(stats.toJson()), test::jsonKeys(test::icoStats()));
  QCOMPARE(stats.toEntity().totalInvestors, 15);
  QVERIFY(icoReadFails([] { IcoStatsModel::fromJson(test::without(test::icoStats(), "averageROI")); }));
  QVERIFY(icoReadFails([] { IcoStatsModel::fromJson(test::with(test::icoStats(), "totalInvestors", "15")); }));
  // 1e300 is a valid double but far too large for the integer count, so the read must fail before
  // it is converted.
  QVERIFY(icoReadFails([] { IcoStatsModel::fromJson(test::with(test::icoStats(), "totalInvestors", 1e300)); }));

  const Json point{{"date", "2024-03-01T00:00:00.000Z"}, {"value", 101.5}};
  const PortfolioPerformancePointModel model = PortfolioPerformancePointModel::fromJson(point);
  QCOMPARE(test::dumped(model.toJson()), test::dumped(point));
  QCOMPARE(model.toEntity().value, 101.5);
  // A point needs both parts: the first record has a date that can't be read, the second has no
  // value. Neither gets a default.
  QVERIFY(icoReadFails([] { PortfolioPerformancePointModel::fromJson(Json{{"date", "x"}, {"value", 1}}); }));
  QVERIFY(icoReadFails([] { PortfolioPerformancePointModel::fromJson(Json{{"date", "2024-03-01T00:00:00Z"}}); }));
}
