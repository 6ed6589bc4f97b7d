/*
 * Checks how JSON for KYC levels, their fields and applications becomes model objects and is
 * written back. The table-driven tests lay one change over a minimal object and expect either a
 * parsed model or a json::TypeError; the others use full fixtures to compare values, key order and
 * round trips. Together they pin two manners of reading: a wrong kind under a strict key throws,
 * while an unknown type or status, or a level's unreadable fields text, falls back to a default.
 * Each _data slot fills columns that its partner fetches by name and type, so the two must change
 * together.
 */
#include "features/kyc/kyc_records_test.h"

#include <QTest>

#include "features/kyc/data/models/kyc_application_model.h"
#include "features/kyc/data/models/kyc_level_model.h"
#include "features/kyc/kyc_fixtures.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// The base object with the keys of `extra` laid over it (a null in `extra` removes the key).
Json kycWith(Json base, const QString& extra) {
  // The parsed overlay needs a name of its own: items() only refers to it, and a temporary could
  // be gone before the loop body runs.
  const Json over = json::parse(extra.toUtf8());
  for (const auto& [key, value] : over.items()) {
    // Only top-level keys are merged. {"label": null} drops label from the base, but a null deeper
    // down, as in an identity type's "fields": null, stays in place as a real null, and a nested
    // object replaces the base's value whole.
    if (value.is_null())
      base.erase(key);
    else
      base[key] = value;
  }
  // The base came in by value, so the shared constants below are unchanged for the next row.
  return base;
}

// These four keys are enough for a level to read. That matters for the failing rows: the overlay,
// not the base, has to be what causes the error.
const Json kKycBareLevel = Json{{"id", "l"}, {"name", "L"}, {"level", 2}, {"status", "ACTIVE"}};
// No type is given here, so the field reads as text unless a row lays a type over it.
const Json kKycBareField = Json{{"id", "f"}, {"label", "F"}};

}  // namespace

void KycRecordsTest::readsFullLevel() {
  const KycLevelModel level = KycLevelModel::fromJson(fixtures::kycLevelJson());
  QCOMPARE(level.id, QStringLiteral("lvl-1"));
  // An absent optional key gives an empty optional, not an empty string; writing it back gives
  // null.
  QVERIFY(!level.serviceId);
  QCOMPARE(level.level, 1);
  QCOMPARE(level.features, std::optional(QStringList{"Deposits", "Withdrawals up to 1,000 USD"}));
  QCOMPARE(level.createdAt, std::optional(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC)));
  // The fraction of a second must survive parsing, so the milliseconds are checked by themselves.
  QCOMPARE(level.updatedAt->time().msec(), 250);
  // QCOMPARE leaves the function on a mismatch, so the at(0) to at(5) calls below run only when
  // all six fields are there.
  QCOMPARE(level.fields->size(), size_t(6));

  const KycFieldEntity& name = level.fields->at(0);
  QCOMPARE(name.order, std::optional<qint64>(1));
  QCOMPARE(name.required, std::optional(true));
  QCOMPARE(name.placeholder, std::optional(QStringLiteral("As on your ID")));
  QCOMPARE(name.validation->maxLength, std::optional<qint64>(80));
  QVERIFY(!name.validation->pattern);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  QCOMPARE(level.fields->at(1).options->at(1), (KycFieldOptionEntity{"fr", "France"}));
  QCOMPARE(level.fields->at(2).type, KycFieldType::section);
  // A section carries its children in its own fields list, using the same field type one level
  // down.
  QCOMPARE(level.fields->at(2).fields->at(0).id, QStringLiteral("city"));
  QCOMPARE(level.fields->at(3).conditional->op, QStringLiteral("equals"));
  QVERIFY(level.fields->at(3).conditional->value == Json("de"));
  QCOMPARE(level.fields->at(4).type, KycFieldType::file);
  QCOMPARE(level.fields->at(4).maxSize, std::optional<qint64>(5242880));
  QCOMPARE(level.fields->at(4).verificationField->mappingType, QStringLiteral("DIRECT"));

  const KycFieldEntity& doc = level.fields->at(5);
  QCOMPARE(doc.type, KycFieldType::identity);
  QCOMPARE(doc.defaultType, std::optional(QStringLiteral("passport")));
  QCOMPARE(doc.identityTypes->size(), size_t(2));
  QCOMPARE(doc.identityTypes->at(1).fields.at(1).label, QStringLiteral("Back"));
  QVERIFY(!doc.rows);
  // Value equality, also through the entity held in a list.
  QVERIFY(KycLevelModel::fromJson(fixtures::kycLevelJson()) == level);
  // The edit below reaches a label inside field 5, identity type 0, sub-field 0. The inequality
  // holds only if the copy has its own nested data and == compares down to that depth; a shared
  // list would change both sides and leave them equal.
  KycLevelEntity changed = level;
  changed.fields->at(5).identityTypes->at(0).fields.at(0).label = "Other";
  QVERIFY(!(changed == level));
}

// Each row is laid over kKycBareField, and reads tells whether the result must parse. The rows
// show that values are not converted between kinds: a number is not taken from text, nor a flag
// from text or 1.
void KycRecordsTest::strictFields_data() {
  QTest::addColumn<QString>("extra");
  QTest::addColumn<bool>("reads");
  QTest::newRow("order 1 reads") << R"({"order": 1})" << true;
  // 1.0 is a floating-point number in JSON even though its value is whole, so the kind of number
  // decides, not the value.
  QTest::newRow("order 1.0 fails") << R"({"order": 1.0})" << false;
  QTest::newRow("order as text fails") << R"({"order": "1"})" << false;
  QTest::newRow("required true reads") << R"({"required": true})" << true;
  QTest::newRow("required as text fails") << R"({"required": "true"})" << false;
  QTest::newRow("required 1 fails") << R"({"required": 1})" << false;
  QTest::newRow("hidden as text fails") << R"({"hidden": "false"})" << false;
  // The null makes kycWith erase the key, so this row tests a missing label rather than a null
  // one.
  QTest::newRow("label missing fails") << R"({"label": null})" << false;
  QTest::newRow("id as number fails") << R"({"id": 7})" << false;
  QTest::newRow("description as number fails") << R"({"description": 7})" << false;
  QTest::newRow("options holding a text fails") << R"({"options": ["a"]})" << false;
  QTest::newRow("options as an object fails") << R"({"options": {"value": "a", "label": "A"}})" << false;
  QTest::newRow("option without label fails") << R"({"options": [{"value": "a"}]})" << false;
  QTest::newRow("validation as text fails") << R"({"validation": "{}"})" << false;
  QTest::newRow("validation min 2.5 fails") << R"({"validation": {"min": 2.5}})" << false;
  QTest::newRow("empty validation reads") << R"({"validation": {}})" << true;
  QTest::newRow("conditional without operator fails") << R"({"conditional": {"field": "a", "value": 1}})" << false;
  // Only value may be left out of a conditional; the row before this one shows that the operator
  // may not.
  QTest::newRow("conditional without value reads") << R"({"conditional": {"field": "a", "operator": "eq"}})" << true;
  QTest::newRow("verification field incomplete fails") << R"({"verificationField": {"serviceFieldId": "s"}})" << false;
  QTest::newRow("identity type without fields fails")
      << R"({"type": "IDENTITY", "identityTypes": [{"value": "p", "label": "Passport"}]})" << false;
  // This null is nested, so kycWith leaves it in and the parser sees it. Null is refused just like
  // a missing list, while the empty list in the next row is accepted.
  QTest::newRow("identity type with null fields fails")
      << R"({"type": "IDENTITY", "identityTypes": [{"value": "p", "label": "P", "fields": null}]})" << false;
  QTest::newRow("identity type with no sub-fields reads")
      << R"({"type": "IDENTITY", "identityTypes": [{"value": "p", "label": "P", "fields": []}]})" << true;
  // The child has an id but no label, so it breaks the same rule as a top-level field would, and
  // the parent fails with it.
  QTest::newRow("section with a bad child fails") << R"({"fields": [{"id": "c"}]})" << false;
  // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not the signed
  // qint64 the model holds. It has to throw rather than wrap round to -1; the next row, 2^63 - 1,
  // is the largest value that fits.
  QTest::newRow("integer beyond 64 bits fails") << R"({"rows": 18446744073709551615})" << false;
  QTest::newRow("largest 64-bit integer reads") << R"({"maxSize": 9223372036854775807})" << true;
}

void KycRecordsTest::strictFields() {
  QFETCH(QString, extra);
  QFETCH(bool, reads);
  const Json field = kycWith(kKycBareField, extra);
  if (reads) {
    // No assertion is needed: an exception escaping from here would fail the test by itself.
    KycFieldModel::fromJson(field);
  } else {
    QVERIFY_THROWS_EXCEPTION(json::TypeError, KycFieldModel::fromJson(field));
    // The failure travels up through the level that holds the field.
    Json level = kKycBareLevel;
    // Json::array spells out the list, since plain braces round a single element can be taken as a
    // copy of that element. The list form also matters for the result: the same bad field inside a
    // text would be swallowed and the level would read without fields.
    level["fields"] = Json::array({field});
    QVERIFY_THROWS_EXCEPTION(json::TypeError, KycLevelModel::fromJson(level));
  }
}

// Rows are laid over kKycBareLevel. A real array of fields is read strictly, but fields given as
// text, or as another kind of value, never make the level fail; they leave it without fields when
// no list can be read. Rows that must fail carry 0 and "" only to fill the columns, as the test
// returns before it compares them.
void KycRecordsTest::levelFieldsAndFeatures_data() {
  QTest::addColumn<QString>("extra");
  QTest::addColumn<bool>("reads");
  QTest::addColumn<int>("fieldCount");    // -1: none
  QTest::addColumn<QString>("features");  // joined with "|"; "none": none
  // The inner dump turns the array into text, and the outer one quotes and escapes that text as a
  // JSON string: [{"id":"a"}] becomes "[{\"id\":\"a\"}]". The result brings its own quotes, so %1
  // stands without any in the templates below.
  const QString two = QString::fromStdString(
      Json(Json::array({fixtures::kycTextField("a"), fixtures::kycTextField("b")}).dump()).dump());
  // The second element has no label. One bad element inside a text costs the whole list, giving -1
  // and not 1.
  const QString oneBad =
      QString::fromStdString(Json(Json::array({fixtures::kycTextField("a"), Json{{"id", "b"}}}).dump()).dump());
  QTest::newRow("fields as text of two fields") << QString(R"({"fields": %1})").arg(two) << true << 2 << "none";
  QTest::newRow("fields as text with a bad element")
      << QString(R"({"fields": %1})").arg(oneBad) << true << -1 << "none";
  // The same defect as in the row above, but in a real array, so the level throws instead of
  // losing its fields.
  QTest::newRow("fields array with a bad element")
      << R"({"fields": [{"id": "a", "label": "A"}, {"id": "b"}]})" << false << 0 << "";
  QTest::newRow("fields array holding a text") << R"({"fields": ["a"]})" << false << 0 << "";
  // An empty list is kept as a list with 0 entries, which differs from the -1 for no list at all.
  QTest::newRow("fields empty array") << R"({"fields": []})" << true << 0 << "none";
  QTest::newRow("fields blank text") << R"({"fields": "   "})" << true << -1 << "none";
  QTest::newRow("fields broken text") << R"({"fields": "[{\"id\":"})" << true << -1 << "none";
  QTest::newRow("fields text of an object")
      << R"({"fields": "{\"id\": \"a\", \"label\": \"A\"}"})" << true << -1 << "none";
  QTest::newRow("fields as a number") << R"({"fields": 5})" << true << -1 << "none";
  QTest::newRow("fields as an object") << R"({"fields": {"id": "a", "label": "A"}})" << true << -1 << "none";
  QTest::newRow("features as blanks") << R"({"features": "  \n "})" << true << -1 << "none";
  QTest::newRow("features as text of an object") << R"({"features": "{\"a\": 1}"})" << true << -1 << "none";
  QTest::newRow("features as text of a list")
      << R"({"features": "[\"KYC 1\", \"Trading\"]"})" << true << -1 << "KYC 1|Trading";
  // Elements that are not text are kept as their JSON text instead of being dropped or refused, so
  // 2 becomes "2" and null becomes "null".
  QTest::newRow("features with other elements") << R"({"features": ["a", 2, null]})" << true << -1 << "a|2|null";
  QTest::newRow("features as a flag") << R"({"features": true})" << true << -1 << "none";
  QTest::newRow("level 1.0 fails") << R"({"level": 1.0})" << false << 0 << "";
  QTest::newRow("level as text fails") << R"({"level": "1"})" << false << 0 << "";
  QTest::newRow("status missing fails") << R"({"status": null})" << false << 0 << "";
  QTest::newRow("name as number fails") << R"({"name": 1})" << false << 0 << "";
  // Dates are strict as well: a text that cannot be read as a date throws and does not leave
  // createdAt empty.
  QTest::newRow("unreadable date fails") << R"({"createdAt": "yesterday"})" << false << 0 << "";
  QTest::newRow("date as number fails") << R"({"updatedAt": 1709287200000})" << false << 0 << "";
  QTest::newRow("date alone reads") << R"({"createdAt": "2024-03-01"})" << true << -1 << "none";
}

void KycRecordsTest::levelFieldsAndFeatures() {
  QFETCH(QString, extra);
  QFETCH(bool, reads);
  QFETCH(int, fieldCount);
  QFETCH(QString, features);
  const Json json = kycWith(kKycBareLevel, extra);
  if (!reads) {
    QVERIFY_THROWS_EXCEPTION(json::TypeError, KycLevelModel::fromJson(json));
    return;
  }
  const KycLevelModel level = KycLevelModel::fromJson(json);
  // The cast gives both sides the type int, which QCOMPARE needs, and lets -1 stand for an absent
  // list.
  QCOMPARE(level.fields ? int(level.fields->size()) : -1, fieldCount);
  QCOMPARE(level.features ? level.features->join('|') : QStringLiteral("none"), features);
}

// The type column holds JSON source, so a text carries its own quotes while 7, null and a list
// stand bare; an empty column means that the key is left out. Unlike the strict keys, type never
// throws here: whatever is not recognised becomes text.
void KycRecordsTest::fieldKinds_data() {
  QTest::addColumn<QString>("type");  // the JSON value
  QTest::addColumn<KycFieldType>("kind");
  // IMAGE has no kind of its own in the result; it is read as file, whatever its case.
  QTest::newRow("IMAGE") << R"("IMAGE")" << KycFieldType::file;
  QTest::newRow("image in mixed case") << R"("iMaGe")" << KycFieldType::file;
  QTest::newRow("file") << R"("file")" << KycFieldType::file;
  // PHONE gives text while tel in the next row gives tel, and this difference is why a tel field
  // does not survive being written and read again.
  QTest::newRow("PHONE") << R"("PHONE")" << KycFieldType::text;
  QTest::newRow("tel") << R"("tel")" << KycFieldType::tel;
  QTest::newRow("unknown text") << R"("SIGNATURE")" << KycFieldType::text;
  QTest::newRow("number 7") << "7" << KycFieldType::text;
  // This test sets the key directly rather than through kycWith, so the null really reaches the
  // parser; the next row covers the missing key.
  QTest::newRow("null") << "null" << KycFieldType::text;
  QTest::newRow("missing") << "" << KycFieldType::text;
  QTest::newRow("list") << R"(["SELECT"])" << KycFieldType::text;
  QTest::newRow("multiselect") << R"("multiselect")" << KycFieldType::multiSelect;
  QTest::newRow("datetime") << R"("DateTime")" << KycFieldType::datetime;
  QTest::newRow("textarea") << R"("TEXTAREA")" << KycFieldType::textarea;
  QTest::newRow("identity") << R"("identity")" << KycFieldType::identity;
  QTest::newRow("section") << R"("Section")" << KycFieldType::section;
  // This row gives text either way, as a match after trimming or as the fallback, so by itself it
  // does not show how blanks are handled.
  QTest::newRow("padded text") << R"(" TEXT ")" << KycFieldType::text;
  QTest::newRow("padded email") << R"(" EMAIL")" << KycFieldType::text;
}

void KycRecordsTest::fieldKinds() {
  QFETCH(QString, type);
  QFETCH(KycFieldType, kind);
  Json field = kKycBareField;
  // The empty column must skip the parse, because an empty text is not valid JSON.
  if (!type.isEmpty()) field["type"] = json::parse(type.toUtf8());
  QCOMPARE(KycFieldModel::fromJson(field).type, kind);
}

// Rows are laid over an application with only id, userId, levelId and a PENDING status. Failing
// rows fill the last two columns with values that are not compared.
void KycRecordsTest::applications_data() {
  QTest::addColumn<QString>("extra");
  QTest::addColumn<bool>("reads");
  QTest::addColumn<KycApplicationStatus>("status");
  QTest::addColumn<QString>("data");  // compact JSON
  using S = KycApplicationStatus;
  QTest::newRow("lower-case additional info required")
      << R"({"status": "additional_info_required"})" << true << S::additionalInfoRequired << "{}";
  QTest::newRow("approved in mixed case") << R"({"status": "Approved"})" << true << S::approved << "{}";
  // An unknown status text falls back to pending, whereas a missing status or one of another kind
  // throws, as the next two rows show.
  QTest::newRow("unknown status is pending") << R"({"status": "IN_REVIEW"})" << true << S::pending << "{}";
  QTest::newRow("status missing fails") << R"({"status": null})" << false << S::pending << "";
  QTest::newRow("status as number fails") << R"({"status": 1})" << false << S::pending << "";
  // With nothing laid over the base, data becomes an empty object rather than null, so it dumps as
  // {}.
  QTest::newRow("data missing is empty") << "{}" << true << S::pending << "{}";
  QTest::newRow("data copied") << R"({"data": {"a": [1, 2.5]}})" << true << S::pending << R"({"a":[1,2.5]})";
  // A text holding an object is refused here, although a level accepts its fields in text form.
  QTest::newRow("data as text fails") << R"({"data": "{\"a\": 1}"})" << false << S::pending << "";
  QTest::newRow("data as list fails") << R"({"data": []})" << false << S::pending << "";
  QTest::newRow("user id missing fails") << R"({"userId": null})" << false << S::pending << "";
  // The nested level has only an id. Its error is not turned into an absent level but fails the
  // whole application.
  QTest::newRow("bad level fails") << R"({"level": {"id": "l"}})" << false << S::pending << "";
  QTest::newRow("level as text fails") << R"({"level": "l"})" << false << S::pending << "";
  QTest::newRow("result as list fails")
      << R"({"verificationResult": {"id": "v", "applicationId": "a", "status": "s", "result": []}})" << false
      << S::pending << "";
  // Month 13 and day 45 do not exist, so the text has the shape of a date but still throws.
  QTest::newRow("unreadable review date fails") << R"({"reviewedAt": "2024-13-45"})" << false << S::pending << "";
  QTest::newRow("admin notes as number fails") << R"({"adminNotes": 3})" << false << S::pending << "";
}

void KycRecordsTest::applications() {
  QFETCH(QString, extra);
  QFETCH(bool, reads);
  QFETCH(KycApplicationStatus, status);
  QFETCH(QString, data);
  const Json json = kycWith(Json{{"id", "a"}, {"userId", "u"}, {"levelId", "l"}, {"status", "PENDING"}}, extra);
  if (!reads) {
    QVERIFY_THROWS_EXCEPTION(json::TypeError, KycApplicationModel::fromJson(json));
    return;
  }
  const KycApplicationModel application = KycApplicationModel::fromJson(json);
  QCOMPARE(application.status, status);
  // dump() without an indent writes no blanks, so expected values must be compact too:
  // {"a":[1,2.5]}, not {"a": [1, 2.5]}.
  QCOMPARE(QString::fromStdString(application.data.dump()), data);
}

void KycRecordsTest::applicationKeepsDataKeyOrder() {
  const KycApplicationModel application = KycApplicationModel::fromJson(fixtures::kycApplicationJson());
  // The keys are deliberately checked out of alphabetical order: an object type that sorts its
  // keys would give age, doc, name, zeta and fail here.
  QCOMPARE(test::jsonKeys(application.data), (std::vector<std::string>{"zeta", "name", "age", "doc"}));
  QCOMPARE(application.level->name, QStringLiteral("Basic"));
  QVERIFY(!application.level->fields);
  QCOMPARE(application.verificationResult->result->dump(), std::string(R"({"score":0.98})"));
  QVERIFY(!application.verificationResult->updatedAt);
  QVERIFY(!application.adminNotes);
}

// Pins the written form key by key, then reads it back. Since the key lists are compared as
// vectors, adding, dropping or moving a key in toJson breaks this test even when the values stay
// right.
void KycRecordsTest::writesKeysInOrderAndReadsBackEqual() {
  const KycLevelModel level = KycLevelModel::fromJson(fixtures::kycLevelJson());
  const Json written = level.toJson();
  QCOMPARE(test::jsonKeys(written),
           (std::vector<std::string>{"id", "serviceId", "name", "description", "level", "fields", "features", "status",
                                     "createdAt", "updatedAt"}));
  // An empty optional is written as null and its key is kept. The key comparison above has to come
  // first, because looking up a missing key in a const object is not allowed.
  QVERIFY(written["serviceId"].is_null());
  const Json field = written["fields"][0];
  // The first field is a plain text field, yet it carries keys such as identityTypes and
  // requireSelfie: the same full set is written whatever the type.
  QCOMPARE(test::jsonKeys(field), (std::vector<std::string>{"id",
                                                            "order",
                                                            "type",
                                                            "label",
                                                            "description",
                                                            "placeholder",
                                                            "required",
                                                            "options",
                                                            "fields",
                                                            "validation",
                                                            "conditional",
                                                            "rows",
                                                            "min",
                                                            "step",
                                                            "format",
                                                            "accept",
                                                            "maxSize",
                                                            "multiple",
                                                            "verificationField",
                                                            "identityTypes",
                                                            "defaultType",
                                                            "requireSelfie",
                                                            "hidden"}));
  QVERIFY(field["type"] == Json("TEXT"));
  QVERIFY(field["options"].is_null());
  QCOMPARE(test::jsonKeys(field["validation"]),
           (std::vector<std::string>{"minLength", "maxLength", "pattern", "message", "min", "max"}));
  QVERIFY(written["fields"][4]["type"] == Json("FILE"));
  QVERIFY(written["fields"][4]["maxSize"] == Json(5242880));
  QCOMPARE(test::jsonKeys(written["fields"][3]["conditional"]),
           (std::vector<std::string>{"field", "operator", "value"}));
  QCOMPARE(test::jsonKeys(written["fields"][5]["identityTypes"][0]),
           (std::vector<std::string>{"value", "label", "fields"}));
  // Times are written in UTC with three digits of milliseconds, even when these are zero.
  QVERIFY(written["createdAt"] == Json("2024-03-01T10:00:00.000Z"));
  // Equality here also requires that the nulls just written, such as serviceId, read back as empty
  // optionals.
  QCOMPARE(KycLevelModel::fromJson(written), level);

  const KycApplicationModel application = KycApplicationModel::fromJson(fixtures::kycApplicationJson());
  const Json app = application.toJson();
  QCOMPARE(test::jsonKeys(app),
           (std::vector<std::string>{"id", "userId", "levelId", "status", "data", "adminNotes", "reviewedAt",
                                     "createdAt", "updatedAt", "level", "verificationResult"}));
  QCOMPARE(
      test::jsonKeys(app["verificationResult"]),
      (std::vector<std::string>{"id", "applicationId", "serviceId", "status", "result", "createdAt", "updatedAt"}));
  QCOMPARE(KycApplicationModel::fromJson(app), application);
  KycApplicationModel approved = application;
  // This status shows that the written text is more than the upper-cased enum name:
  // additionalInfoRequired gets underscores between its words.
  approved.status = KycApplicationStatus::additionalInfoRequired;
  QVERIFY(approved.toJson()["status"] == Json("ADDITIONAL_INFO_REQUIRED"));
  QCOMPARE(KycApplicationModel::fromJson(approved.toJson()), approved);
}

// A tel field changes kind on a round trip: TEL reads as tel, tel is written as PHONE, and PHONE
// reads as text. Code that saves a level and loads it again cannot rely on getting tel back.
void KycRecordsTest::telIsWrittenAsPhoneAndReadsBackAsText() {
  Json tel = kKycBareField;
  tel["type"] = "TEL";
  const KycFieldModel field = KycFieldModel::fromJson(tel);
  QCOMPARE(field.type, KycFieldType::tel);
  QVERIFY(field.toJson()["type"] == Json("PHONE"));
  QCOMPARE(KycFieldModel::fromJson(field.toJson()).type, KycFieldType::text);
}

void KycRecordsTest::textForms() {
  // The text form holds the type name, a dot and the value in its own case, unlike the upper-case
  // form used in JSON.
  QCOMPARE(kycFieldTypeText(KycFieldType::multiSelect), QStringLiteral("KycFieldType.multiSelect"));
  QCOMPARE(kycFieldTypeText(KycFieldType::text), QStringLiteral("KycFieldType.text"));
  QCOMPARE(kycApplicationStatusText(KycApplicationStatus::additionalInfoRequired),
           QStringLiteral("KycApplicationStatus.additionalInfoRequired"));
  // Pins the numeric values, so inserting or moving an enum entry before these two shows up here.
  QCOMPARE(int(KycFieldType::section), 16);
  QCOMPARE(int(KycApplicationStatus::additionalInfoRequired), 3);
  // Every kind but tel is written as its name upper-cased and reads back as itself.
  for (int i = 0; i < kKycFieldTypeCount; ++i) {
    // The cast relies on the kinds being numbered from 0 without gaps up to kKycFieldTypeCount.
    const auto kind = static_cast<KycFieldType>(i);
    // Only id and type are set. The label keeps its default, and toJson must still write a text
    // for it, because fromJson refuses a field without a label.
    KycFieldModel field;
    field.id = "f";
    field.type = kind;
    const KycFieldType back = KycFieldModel::fromJson(field.toJson()).type;
    QCOMPARE(back, kind == KycFieldType::tel ? KycFieldType::text : kind);
  }
}
