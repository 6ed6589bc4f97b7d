/*
 * Runs KycLevelForm against a loopback backend and checks what it sends, stores and announces. The
 * harness builds a form from a JSON list of fields, hands it a repository factory and a file
 * picker, and records its signals. A test scripts the server's replies first, then sets values and
 * awaits a submission or upload, and last compares compact JSON, notices and request counts.
 * Replies must be in place before the call that uses them.
 */
#include "features/kyc/kyc_level_form_test.h"

#include <QFile>
#include <QTest>

#include "features/auth/backend_fixture.h"
#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/data/models/kyc_level_model.h"
#include "features/kyc/data/repositories/kyc_repository_impl.h"
#include "features/kyc/presentation/models/kyc_level_form.h"

using namespace qv;
using backend::Reply;

namespace {

// Used both to script replies and to count requests, so the two sides of a test cannot drift
// apart.
const QString kKycFormApplicationPath = QStringLiteral("/api/user/kyc/application");
const QString kKycFormDocumentPath = QStringLiteral("/api/user/kyc/document");

// Takes the text of a JSON array and sends it through the model's own parser, so a test's fields
// are read like a backend record. The id "lvl-1" comes back as levelId in the submission bodies.
KycLevelEntity kycFormLevel(const char* fieldsJson) {
  Json level{{"id", "lvl-1"}, {"name", "Basic"}, {"level", 1}, {"status", "ACTIVE"}};
  level["fields"] = json::parse(fieldsJson);
  return KycLevelModel::fromJson(level);
}

// The index counts top-level fields from 0; children of a section are not counted. It returns a
// reference, so the form must stay alive while the result is in use, and at() throws on an index
// past the end.
const KycFieldEntity& kycFormField(const KycLevelForm& form, int index) {
  return form.level().fields->at(size_t(index));
}

// A form over the loopback backend, with a picker giving `picked` and the notices it raised.
struct KycFormHarness {
  // The lambdas capture this, so a harness must stay where it was built. The backend and the
  // picked file are ready before this body runs, because default member initialisers come first.
  explicit KycFormHarness(const char* fieldsJson) {
    form = new KycLevelForm(
        kycFormLevel(fieldsJson),
        [this] {
          // Each call makes a new repository over the same api object. Counting here shows when
          // the form really asks for one.
          ++lookups;
          return std::make_shared<KycRepositoryImpl>(std::make_shared<KycRemoteDataSourceImpl>(backend.api));
        },
        [this]() -> QCoro::Task<std::optional<QString>> {
          // The picked path is read when the picker runs, not when the form is built, so a test
          // can swap or reset it between two uploads.
          ++picks;
          co_return std::optional<QString>(picked);  // a copy: co_return moves from an lvalue
        });
    // These connections end with the form that sends the signals, which the destructor deletes
    // while the notices list still exists.
    QObject::connect(form, &KycLevelForm::notice, [this](const KycFormNotice& n) { notices.append(n); });
    QObject::connect(form, &KycLevelForm::submitted, [this] { ++submissions; });
  }
  // The order matters: the form goes first, then late answers are waited for while the backend is
  // still alive, since members are destroyed only after this body. A test that deleted the form
  // itself must have set the pointer to null, which delete accepts.
  ~KycFormHarness() {
    delete form;
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  QStringList noticeTexts() const {
    // Indexed by the numeric value of the notice style, so the order here must match the enum's. A
    // notice with a duration gets it as a suffix, as in "warning: text (4000 ms)".
    static const QStringList styles{"plain", "success", "failure", "warning"};
    QStringList out;
    for (const auto& n : notices) {
      out << styles.at(int(n.style)) + ": " + n.message +
                 (n.durationMs ? QStringLiteral(" (%1 ms)").arg(*n.durationMs) : "");
    }
    return out;
  }

  test::BackendFixture backend;
  KycLevelForm* form = nullptr;
  // A real file with the content "png", so an upload has something to read unless the test picks
  // another path.
  std::optional<QString> picked = test::writeTempFile("png", "scan.png");
  int picks = 0;
  int lookups = 0;
  int submissions = 0;
  QList<KycFormNotice> notices;
};

// Without an indent argument dump() writes one compact line. Comparing that text pins the order of
// the keys as well as their values.
QString kycDump(const Json& json) {
  return QString::fromStdString(json.dump());
}

}  // namespace

// Rows cover the choice between integer, real and plain text. Input is trimmed first, and what
// cannot be held as a number is sent as text instead of being dropped.
void KycLevelFormTest::numberValues_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("sent");  // compact JSON; "none": no entry
  QTest::newRow("integer between blanks") << " 42 "
                                          << "42";
  QTest::newRow("real") << "4.50"
                        << "4.5";
  // 0x1F is 1 * 16 + 15 = 31, sent as a decimal integer because JSON has no hexadecimal form.
  QTest::newRow("hexadecimal") << "0x1F"
                               << "31";
  QTest::newRow("negative hexadecimal") << "-0x10"
                                        << "-16";
  QTest::newRow("signed integer") << "+7"
                                  << "7";
  QTest::newRow("letters") << " abc "
                           << R"("abc")";
  QTest::newRow("blank") << "   "
                         << "none";
  // The largest double is about 1.8e308, so 1e400 has no finite value and the typed text is kept.
  QTest::newRow("real that overflows") << "1e400"
                                       << R"("1e400")";
  // The value is 2^63, one more than a signed 64-bit integer can hold, so it becomes a double and
  // prints with an exponent.
  QTest::newRow("integer past 64 bits") << "9223372036854775808"
                                        << "9.223372036854776e+18";
  // An exponent makes the value a real even when it is whole: 2.5 * 1000 prints as 2500.0, not
  // 2500.
  QTest::newRow("exponent") << "2.5E3"
                            << "2500.0";
  // JSON has no infinity, so the word must not turn into a number even though many number parsers
  // accept it.
  QTest::newRow("not a decimal literal") << "Infinity"
                                         << R"("Infinity")";
  // Unlike a decimal integer that is too large, an oversized hexadecimal one does not fall back to
  // a double.
  QTest::newRow("hexadecimal past 64 bits") << "0x1FFFFFFFFFFFFFFFF"
                                            << R"("0x1FFFFFFFFFFFFFFFF")";
}

void KycLevelFormTest::numberValues() {
  QFETCH(QString, typed);
  QFETCH(QString, sent);
  const auto value = kycNumberValue(typed);
  // The marker cannot be confused with typed text, because a dumped string keeps its quotes: typed
  // none would read "none" with the quotes included.
  QCOMPARE(value ? kycDump(*value) : QStringLiteral("none"), sent);
}

void KycLevelFormTest::payloadOfEachKind() {
  KycFormHarness h(R"([
    {"id": "name", "type": "TEXT", "label": "Name"},
    {"id": "blank", "type": "TEXTAREA", "label": "Notes"},
    {"id": "age", "type": "NUMBER", "label": "Age"},
    {"id": "agree", "type": "CHECKBOX", "label": "Agree"},
    {"id": "langs", "type": "MULTISELECT", "label": "Languages",
     "options": [{"value": "en", "label": "English"}, {"value": "de", "label": "German"}]},
    {"id": "born", "type": "DATE", "label": "Born"},
    {"id": "country", "type": "SELECT", "label": "Country"},
    {"id": "scan", "type": "FILE", "label": "Scan"}])");
  KycLevelForm& f = *h.form;
  // Only the checkbox and the multi-select start with a value. Typed text is kept apart from the
  // values map, which is why the text fields show up in hasText but not here.
  QCOMPARE(kycDump(f.values()), QStringLiteral(R"({"agree":false,"langs":[]})"));
  QVERIFY(f.hasText("name") && f.hasText("age") && !f.hasText("born"));
  QCOMPARE(kycDump(f.buildPayload()), QStringLiteral(R"({"agree":false,"langs":[]})"));

  // Blank text yields no entry, yet text with content keeps its outer spaces. Only the number is
  // trimmed, from " 36 " to 36.
  f.setText("name", "  Ada Lovelace ");
  f.setText("blank", "  \n ");
  f.setText("age", " 36 ");
  f.setDate("born", QDate(2024, 3, 5));
  f.setValue("country", "de");
  // The list goes from [de] to [de, en], then [en], then [en, de]. The result follows the order of
  // ticking, not the order of the options.
  f.toggleOption("langs", "de", true);
  f.toggleOption("langs", "en", true);
  f.toggleOption("langs", "de", false);
  f.toggleOption("langs", "de", true);
  // A checkbox set to no state at all is sent as false.
  f.setChecked("agree", std::nullopt);
  // Entries follow the order of the fields, not of the calls: agree was set last but stands before
  // langs. The scan has no entry because nothing was uploaded.
  QCOMPARE(kycDump(f.buildPayload()),
           QStringLiteral(R"({"name":"  Ada Lovelace ","age":36,"agree":false,"langs":["en","de"],)"
                          R"("born":"2024-03-05","country":"de"})"));
}

void KycLevelFormTest::requiredChecks_data() {
  QTest::addColumn<QString>("fields");
  QTest::addColumn<QString>("message");  // "none": passes
  // The unticked box holds false, which counts as an answer. The empty list of the next row does
  // not.
  QTest::newRow("unticked checkbox passes")
      << R"([{"id": "c", "type": "CHECKBOX", "label": "Terms", "required": true}])"
      << "none";
  QTest::newRow("empty multi-select fails")
      << R"([{"id": "m", "type": "MULTISELECT", "label": "Languages", "required": true}])"
      << "Languages is required";
  QTest::newRow("blank text fails") << R"([{"id": "t", "type": "TEXT", "label": "Name", "required": true}])"
                                    << "Name is required";
  QTest::newRow("date not picked fails") << R"([{"id": "d", "type": "DATE", "label": "Born", "required": true}])"
                                         << "Born is required";
  QTest::newRow("first message ends the walk") << R"([{"id": "a", "type": "TEXT", "label": "A", "required": true},
            {"id": "b", "type": "TEXT", "label": "B", "required": true}])"
                                               << "A is required";
  QTest::newRow("required child of a section")
      << R"([{"id": "s", "type": "SECTION", "label": "S", "fields": [{"id": "c", "type": "FILE", "label": "Proof", "required": true}]}])"
      << "Proof is required";
  // With no types to choose from there is no selection to seed, so the required field has no
  // answer.
  QTest::newRow("identity without types fails")
      << R"([{"id": "i", "type": "IDENTITY", "label": "Document", "required": true}])"
      << "Document is required";
  QTest::newRow("no fields passes") << "[]"
                                    << "none";
}

void KycLevelFormTest::requiredChecks() {
  QFETCH(QString, fields);
  QFETCH(QString, message);
  KycFormHarness h(fields.toUtf8().constData());
  // Validation works on a payload, not on the form's raw input, so it is built right before the
  // check.
  const auto missing = h.form->validatePayload(h.form->buildPayload());
  QCOMPARE(missing.value_or("none"), message);
}

// Each row gives the condition of a text field and the value of the radio it looks at. An operator
// outside the known ones leaves the field visible.
void KycLevelFormTest::conditionOperators_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QString>("condition");  // JSON of the condition's value
  QTest::addColumn<QString>("held");       // JSON of the radio's value; "" for none
  QTest::addColumn<bool>("shown");
  QTest::newRow("equals, equal") << "equals"
                                 << R"("yes")"
                                 << R"("yes")" << true;
  QTest::newRow("equals, not yet chosen") << "equals"
                                          << R"("yes")"
                                          << "" << false;
  QTest::newRow("==, different") << "=="
                                 << R"("yes")"
                                 << R"("no")" << false;
  QTest::newRow("eq, equal") << "eq"
                             << R"("yes")"
                             << R"("yes")" << true;
  QTest::newRow("notEquals, equal") << "notEquals"
                                    << R"("yes")"
                                    << R"("yes")" << false;
  QTest::newRow("!=, different") << "!="
                                 << R"("yes")"
                                 << R"("no")" << true;
  // The radio was never set, and a missing value reads as null. Null equals null, so "not equal"
  // fails and the field is hidden.
  QTest::newRow("!=, null against null") << "!="
                                         << "null"
                                         << "" << false;
  QTest::newRow("other operator") << "contains"
                                  << R"("yes")"
                                  << R"("no")" << true;
  QTest::newRow("text never equals a number") << "equals"
                                              << "1"
                                              << R"("1")" << false;
  QTest::newRow("true never equals 1") << "equals"
                                       << "1"
                                       << "true" << false;
  // 1 and 1.0 are stored as different JSON number kinds but compare equal, unlike the text and
  // boolean rows above.
  QTest::newRow("numbers compare by value") << "equals"
                                            << "1"
                                            << "1.0" << true;
  QTest::newRow("a list never equals") << "equals"
                                       << R"(["a"])"
                                       << R"(["a"])" << false;
}

void KycLevelFormTest::conditionOperators() {
  QFETCH(QString, op);
  QFETCH(QString, condition);
  QFETCH(QString, held);
  QFETCH(bool, shown);
  // The operator goes inside quotes, while the condition is inserted as raw JSON and brings its
  // own. Passing both to one arg() call replaces them in a single pass.
  const QString fields = QString(R"([{"id": "r", "type": "RADIO", "label": "R"},
      {"id": "x", "type": "TEXT", "label": "X", "required": true,
       "conditional": {"field": "r", "operator": "%1", "value": %2}}])")
                             .arg(op, condition);
  KycFormHarness h(fields.toUtf8().constData());
  if (!held.isEmpty()) h.form->setValue("r", json::parse(held.toUtf8()));
  // Visibility, the payload and the required check must agree. A hidden field is left out even
  // with text typed, and once cleared it fails validation only while it is shown.
  QCOMPARE(h.form->isVisible(kycFormField(*h.form, 1)), shown);
  h.form->setText("x", "typed");
  QCOMPARE(h.form->buildPayload().contains("x"), shown);
  h.form->setText("x", "");
  QCOMPARE(h.form->validatePayload(h.form->buildPayload()).has_value(), shown);
}

void KycLevelFormTest::hiddenAndSectionFields() {
  KycFormHarness h(R"([
    {"id": "secret", "type": "TEXT", "label": "Secret", "required": true, "hidden": true},
    {"id": "h", "type": "CHECKBOX", "label": "H", "hidden": true},
    {"id": "name", "type": "TEXT", "label": "Name"},
    {"id": "addr", "type": "SECTION", "label": "Address", "fields": [
      {"id": "city", "type": "TEXT", "label": "City"},
      {"id": "name", "type": "TEXT", "label": "Name again"},
      {"id": "zip", "type": "TEXT", "label": "Zip", "conditional": {"field": "name", "operator": "equals", "value": null}}]},
    {"id": "gone", "type": "SECTION", "label": "Gone", "hidden": true, "fields": [
      {"id": "inner", "type": "CHECKBOX", "label": "Inner", "required": true}]}])");
  KycLevelForm& f = *h.form;
  QVERIFY(!f.hasText("secret"));
  // Hidden fields are not seeded: neither the checkbox h nor the one inside the hidden section
  // gets its usual false.
  QCOMPARE(kycDump(f.values()), QStringLiteral("{}"));
  f.setText("city", "Paris");
  f.setText("zip", "75001");
  f.setText("name", "Ada");
  // A condition on a text field reads the values map, where typed text never is.
  QCOMPARE(kycDump(f.buildPayload()), QStringLiteral(R"({"name":"Ada","city":"Paris","zip":"75001"})"));
  // The required fields "secret" and "inner" hold nothing, yet being hidden, directly or through
  // their section, they do not block the form.
  QVERIFY(!f.validatePayload(f.buildPayload()));
}

void KycLevelFormTest::identitySeedingAndSubFields() {
  KycFormHarness h(R"([
    {"id": "doc", "type": "IDENTITY", "label": "Identity", "required": true, "identityTypes": [
      {"value": "passport", "label": "Passport", "fields": [
        {"id": "number", "type": "TEXT", "label": "Number", "required": true},
        {"id": "front", "type": "FILE", "label": "Photo page", "required": true}]},
      {"value": "id", "label": "ID card", "fields": [{"id": "front", "type": "FILE", "label": "Front"}]}]},
    {"id": "other", "type": "IDENTITY", "label": "Other", "defaultType": "id",
     "identityTypes": [{"value": "passport", "label": "P", "fields": []}, {"value": "id", "label": "I", "fields": []}]},
    {"id": "none", "type": "IDENTITY", "label": "None"}])");
  KycLevelForm& f = *h.form;
  // The first type is chosen when no default is named, and "id" wins for the second field because
  // it is the default. The field without types gets no entry.
  QCOMPARE(kycDump(f.values()), QStringLiteral(R"({"doc":{"type":"passport"},"other":{"type":"id"}})"));
  const KycFieldEntity& doc = kycFormField(f, 0);
  QCOMPARE(f.selectedIdentityType(doc), QStringLiteral("passport"));
  QCOMPARE(f.identityConfigFor(doc)->label, QStringLiteral("Passport"));
  QVERIFY(!f.identityConfigFor(kycFormField(f, 2)));
  QCOMPARE(f.selectedIdentityType(kycFormField(f, 2)), QString());

  f.setIdentityText(doc, "number", "X123");
  QCOMPARE(f.text(KycLevelForm::identityTextKey("doc", "number")), QStringLiteral("X123"));
  // The number is filled in, so the check moves on to the missing photo page. The message starts
  // with the label of the identity field.
  QCOMPARE(f.validatePayload(f.buildPayload()), std::optional<QString>("Identity: Photo page is required"));

  f.selectIdentityType("doc", "id");
  QCOMPARE(f.identityConfigFor(doc)->label, QStringLiteral("ID card"));
  // The typed number outlives the change of type, although the ID card lists no such field. The
  // front is optional there, so the form now passes.
  QCOMPARE(kycDump(f.buildPayload()["doc"]), QStringLiteral(R"({"type":"id","number":"X123"})"));
  QVERIFY(!f.validatePayload(f.buildPayload()));
  // An unknown stored type reads as the first one.
  f.selectIdentityType("doc", "visa");
  QCOMPARE(f.selectedIdentityType(doc), QStringLiteral("passport"));
}

void KycLevelFormTest::submitsAndReportsTheOutcome() {
  KycFormHarness h(R"([{"id": "name", "type": "TEXT", "label": "Name", "required": true},
                       {"id": "agree", "type": "CHECKBOX", "label": "Agree"}])");
  const Json created{{"id", "app-9"}, {"userId", "u"}, {"levelId", "lvl-1"}, {"status", "PENDING"}};
  // The queued failure answers the first request that arrives; the standing reply added next
  // serves the ones after it.
  h.backend.server.enqueue("POST", kKycFormApplicationPath, test::jsonText(500, R"({"message": "Try later"})"));
  h.backend.server.on("POST", kKycFormApplicationPath, Reply::json(Json{{"data", created}}));

  // The required name is missing, so this attempt ends in a notice and sends nothing.
  test::await(h.form->submit());
  QCOMPARE(h.noticeTexts(), QStringList{"plain: Name is required"});
  QCOMPARE(h.backend.server.countTo(kKycFormApplicationPath), 0);

  h.form->setText("name", "Ada");
  test::await(h.form->submit());
  QCOMPARE(h.noticeTexts().last(), QStringLiteral("failure: Try later"));
  // A failed submission must leave the form ready for another try, with the typed text still in
  // place.
  QVERIFY(!h.form->isSubmitting());
  QCOMPARE(h.form->text("name"), QStringLiteral("Ada"));
  QCOMPARE(h.submissions, 0);

  bool sawSubmitting = false;
  // The flag is true only while the request runs, so it is sampled at every change signal;
  // checking after the await would miss it.
  QObject::connect(h.form, &KycLevelForm::changed, [&] { sawSubmitting |= h.form->isSubmitting(); });
  test::await(h.form->submit());
  QVERIFY(sawSubmitting && !h.form->isSubmitting());
  QCOMPARE(h.noticeTexts().last(), "success: " + KycLevelForm::kSubmitted + " (4000 ms)");
  QCOMPARE(h.submissions, 1);
  // Index 1 is the successful request. Index 0 is the one answered with 500, and the attempt
  // without a name never reached the server.
  QCOMPARE(kycDump(h.backend.server.requestsTo(kKycFormApplicationPath).at(1).json()),
           QStringLiteral(R"({"levelId":"lvl-1","fields":{"name":"Ada","agree":false}})"));

  // A level without fields can still be submitted, and fields is then sent as an empty object.
  // Here the reply is the bare record, without the data wrapper used above.
  KycFormHarness empty("[]");
  empty.backend.server.on("POST", kKycFormApplicationPath, Reply::json(created));
  test::await(empty.form->submit());
  QCOMPARE(kycDump(empty.backend.server.requestsTo(kKycFormApplicationPath).at(0).json()),
           QStringLiteral(R"({"levelId":"lvl-1","fields":{}})"));
}

void KycLevelFormTest::uploads() {
  KycFormHarness h(R"([{"id": "scan", "type": "FILE", "label": "Scan"},
    {"id": "doc", "type": "IDENTITY", "label": "Identity", "identityTypes": [
      {"value": "passport", "label": "Passport", "fields": [{"id": "front", "type": "FILE", "label": "Front"}]}]}])");
  KycLevelForm& f = *h.form;
  auto& server = h.backend.server;
  // The replies are used up in this order, one per upload: a URL, none, a 413 failure, none, and a
  // URL under the key fileUrl. Adding an upload in between shifts all later ones.
  server.enqueue("POST", kKycFormDocumentPath, Reply::json(Json{{"data", {{"url", "https://cdn/1.png"}}}}));
  server.enqueue("POST", kKycFormDocumentPath, Reply::json(Json{{"success", true}}));
  server.enqueue("POST", kKycFormDocumentPath, test::jsonText(413, R"({"message": "File too large"})"));
  server.enqueue("POST", kKycFormDocumentPath, Reply::json(Json{{"success", true}}));
  server.enqueue("POST", kKycFormDocumentPath, Reply::json(Json{{"fileUrl", "https://cdn/front.png"}}));

  bool sawUploading = false;
  QObject::connect(&f, &KycLevelForm::changed, [&] { sawUploading |= f.isUploading("scan"); });
  test::await(f.uploadFileForField("scan", "scan"));
  QVERIFY(sawUploading && !f.isUploading("scan"));
  QVERIFY(f.value("scan") == Json("https://cdn/1.png"));
  test::await(f.uploadFileForField("scan", "scan"));  // no URL: the old value stays
  test::await(f.uploadFileForField("scan", "scan"));  // failure: the old value stays
  QVERIFY(f.value("scan") == Json("https://cdn/1.png"));
  QCOMPARE(h.noticeTexts(),
           (QStringList{"warning: " + KycLevelForm::kNoUrl + " (4000 ms)", "failure: File too large"}));

  const KycFieldEntity doc = kycFormField(f, 1);
  test::await(f.uploadIdentitySlot(doc, "front"));  // no URL: nothing changes, nothing is said
  QCOMPARE(h.notices.size(), 2);
  QCOMPARE(kycDump(f.value("doc")), QStringLiteral(R"({"type":"passport"})"));
  test::await(f.uploadIdentitySlot(doc, "front"));
  // The URL is stored inside the identity's object beside the type, so a slot upload must not
  // replace the whole value.
  QCOMPARE(kycDump(f.value("doc")), QStringLiteral(R"({"type":"passport","front":"https://cdn/front.png"})"));
  const auto sent = server.requestsTo(kKycFormDocumentPath);
  QCOMPARE(sent.size(), 5);
  // The fifth body names the slot, "front", as its field id and not the identity field "doc".
  QVERIFY(sent.at(4).body.contains("name=\"fieldId\"\r\n\r\nfront\r\n"));

  h.picked.reset();  // the user cancels the picker
  test::await(f.uploadFileForField("scan", "scan"));
  QCOMPARE(server.countTo(kKycFormDocumentPath), 5);
  // The picker was asked six times but only five requests left: a cancelled pick ends the upload
  // before anything is sent.
  QCOMPARE(h.picks, 6);
  QVERIFY(f.value("scan") == Json("https://cdn/1.png"));
}

// A file over the backend's limit is refused with a clear message before it is
// read or sent; one at the limit goes.
void KycLevelFormTest::filesOverTheLimitAreRefused() {
  KycFormHarness h(R"([{"id": "scan", "type": "FILE", "label": "Scan"}])");
  auto& server = h.backend.server;
  server.on("POST", kKycFormDocumentPath, Reply::json(Json{{"data", {{"url", "https://cdn/1.png"}}}}));
  const QString path = test::writeTempFile(QByteArray(), QStringLiteral("large scan.png"));
  // Resizing gives the exact size without writing the content: one byte over the limit here, and
  // exactly the limit further down.
  QVERIFY(QFile::resize(path, KycLevelForm::kMaxUploadBytes + 1));
  h.picked = path;
  test::await(h.form->uploadFileForField("scan", "scan"));
  QCOMPARE(h.noticeTexts(), QStringList{"failure: " + KycLevelForm::kFileTooLarge});
  QVERIFY(!h.form->isUploading("scan"));
  QVERIFY(h.form->value("scan").is_null());
  QCOMPARE(server.countTo(kKycFormDocumentPath), 0);

  QVERIFY(QFile::resize(path, KycLevelForm::kMaxUploadBytes));
  test::await(h.form->uploadFileForField("scan", "scan"));
  // The count is still 1 from the refusal, so a successful upload raises no notice.
  QCOMPARE(h.notices.size(), 1);
  QVERIFY(h.form->value("scan") == Json("https://cdn/1.png"));
  const auto sent = server.requestsTo(kKycFormDocumentPath);
  QCOMPARE(sent.size(), 1);
  // The body holds the whole file plus the multipart headers around it, so it must be larger than
  // the file.
  QVERIFY(sent.at(0).body.size() > KycLevelForm::kMaxUploadBytes);
}

void KycLevelFormTest::answersAfterClosingChangeNothing() {
  for (const bool submitting : {true, false}) {
    KycFormHarness h(R"([{"id": "scan", "type": "FILE", "label": "Scan"}])");
    // The delay of 200 ms keeps the answer back until the form has been deleted.
    h.backend.server.on(
        "POST", kKycFormApplicationPath,
        Reply::json(Json{{"id", "a"}, {"userId", "u"}, {"levelId", "l"}, {"status", "PENDING"}}).after(200));
    h.backend.server.on("POST", kKycFormDocumentPath, Reply::json(Json{{"url", "u"}}).after(200));
    auto running = submitting ? h.form->submit() : h.form->uploadFileForField("scan", "scan");
    const QString path = submitting ? kKycFormApplicationPath : kKycFormDocumentPath;
    // Waiting for the request to arrive proves that the call is really under way; deleting the
    // form earlier would test a call that had not been sent.
    QVERIFY(h.backend.server.waitForRequests(1, 5000, path));
    delete h.form;
    // The harness deletes this pointer again in its destructor, so it must be null by then.
    h.form = nullptr;
    QVERIFY(test::waitUntil([&] { return h.backend.api->requestsInFlight() == 0; }));
    QCOMPARE(h.notices.size(), 0);
    QCOMPARE(h.submissions, 0);
  }
}

void KycLevelFormTest::repeatedCallsAndClosing() {
  KycFormHarness h(R"([{"id": "scan", "type": "FILE", "label": "Scan"}])");
  KycLevelForm& f = *h.form;
  auto& server = h.backend.server;
  const Json created{{"id", "a"}, {"userId", "u"}, {"levelId", "lvl-1"}, {"status", "PENDING"}};
  server.on("POST", kKycFormApplicationPath, Reply::json(created).after(200));
  server.on("POST", kKycFormDocumentPath, Reply::json(Json{{"url", "https://cdn/s.png"}}).after(200));
  // Building a form asks for no repository; the first lookup comes with the first submission or
  // upload.
  QCOMPARE(h.lookups, 0);

  // A second press while the first submission or upload of a key runs does nothing.
  auto first = f.submit();
  auto second = f.submit();
  auto upload = f.uploadFileForField("scan", "scan");
  // The upload counts as running only once its flag is set, so the repeated press waits for that
  // before using the same key.
  QVERIFY(test::waitUntil([&] { return f.isUploading("scan"); }));
  auto again = f.uploadFileForField("scan", "scan");
  test::await(std::move(second));
  test::await(std::move(again));
  test::await(std::move(first));
  test::await(std::move(upload));
  QCOMPARE(server.countTo(kKycFormApplicationPath), 1);
  QCOMPARE(server.countTo(kKycFormDocumentPath), 1);
  QCOMPARE(h.lookups, 2);  // one lookup per call that reached the repository
  QCOMPARE(h.submissions, 1);

  // Once closed, answers still under way change nothing and say nothing.
  const int notices = int(h.notices.size());
  // The first argument is the key that tracks the upload and the second is the field id. A new key
  // keeps this apart from the finished one, and it is the second request to this path.
  auto late = f.uploadFileForField("other", "scan");
  QVERIFY(server.waitForRequests(2, 5000, kKycFormDocumentPath));
  f.close();
  test::await(std::move(late));
  // The flag stays set because the answer arrived after close(), which stops the form from
  // touching its state.
  QVERIFY(f.isUploading("other"));
  QCOMPARE(int(h.notices.size()), notices);
  // A closed form also refuses new work: the count stays at the one submission made before.
  test::await(f.submit());
  QCOMPARE(server.countTo(kKycFormApplicationPath), 1);
}
