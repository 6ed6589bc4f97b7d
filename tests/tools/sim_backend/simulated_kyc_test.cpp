/*
 * Exercises the simulated KYC backend by direct calls, with no HTTP in between, and reads its
 * answers through the client's own parsers, so a JSON shape that drifts from what the client
 * expects fails here. Each test builds a fresh SimulatedKyc on a ManualClock, so no application or
 * document carries over between tests or data rows. Uploads are fed as raw multipart bodies built
 * by simKycForm, then checked both by the URL answered and by the bytes stored.
 */
#include "tools/sim_backend/simulated_kyc_test.h"

#include <QTest>

#include "core/time/clock.h"
#include "features/kyc/data/datasources/kyc_response_bodies.h"
#include "features/kyc/data/models/kyc_application_model.h"
#include "features/kyc/data/models/kyc_level_model.h"
#include "simulated_exchange.h"
#include "simulated_kyc.h"

using namespace qv;
using namespace qv::backend;

namespace {

const QString kSimKycBase = QStringLiteral("http://127.0.0.1:5000");
// The boundary is quoted here; the "bare boundary" row sends the same one unquoted, so both header
// forms are covered.
const QByteArray kSimKycFormType = "multipart/form-data; boundary=\"b0und\"";

// Joins (name, file name, bytes) parts into a multipart body using the same boundary as
// kSimKycFormType; the two must change together or no part will be found.
QByteArray simKycForm(const QList<std::tuple<QByteArray, QByteArray, QByteArray>>& parts) {
  QByteArray body;
  for (const auto& [name, fileName, bytes] : parts) {
    body += "--b0und\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    // A null file name, written {} in the rows, leaves the parameter out and makes a plain form
    // field; an empty but non-null one would still write filename="".
    if (!fileName.isNull()) body += "; filename=\"" + fileName + "\"";
    body += "\r\n\r\n" + bytes + "\r\n";
  }
  return body + "--b0und--\r\n";
}

}  // namespace

void SimulatedKycTest::levelsReadAsTheClientReadsThem() {
  ManualClock clock;
  SimulatedKyc kyc(clock);
  const QList<KycLevelModel> levels = KycResponseBodies::levels(Json{{"data", kyc.levels()}});
  QCOMPARE(levels.size(), 2);
  QCOMPARE(levels[0].level, 1);
  QSet<KycFieldType> kinds;
  // Held in a std::function so that the lambda can call itself: a field may hold nested fields,
  // and their types must count towards the set as well.
  const std::function<void(const std::vector<KycFieldEntity>&)> collect = [&](const auto& fields) {
    for (const KycFieldEntity& f : fields) {
      kinds.insert(f.type);
      if (f.fields) collect(*f.fields);
    }
  };
  bool conditional = false;
  for (const KycLevelModel& level : levels) {
    collect(*level.fields);
    // Looks at top-level fields alone, so a condition on a nested field would not satisfy the
    // check below.
    for (const KycFieldEntity& f : *level.fields) conditional |= f.conditional.has_value();
  }
  QVERIFY(conditional);
  // Between them the levels must offer each of these field types, so that a client form fed by
  // this backend meets them all; a missing one is named in the failure message.
  for (const KycFieldType kind :
       {KycFieldType::text, KycFieldType::email, KycFieldType::password, KycFieldType::number, KycFieldType::tel,
        KycFieldType::url, KycFieldType::date, KycFieldType::select, KycFieldType::multiSelect, KycFieldType::radio,
        KycFieldType::checkbox, KycFieldType::textarea, KycFieldType::file, KycFieldType::identity,
        KycFieldType::section}) {
    QVERIFY2(kinds.contains(kind), qPrintable(kycFieldTypeName(kind)));
  }
  const auto identity = std::find_if(levels[0].fields->begin(), levels[0].fields->end(),
                                     [](const KycFieldEntity& f) { return f.type == KycFieldType::identity; });
  QCOMPARE(identity->identityTypes->size(), std::size_t(2));
}

void SimulatedKycTest::submissionsCreatePendingApplications() {
  ManualClock clock;
  SimulatedKyc kyc(clock);
  const Json fields{{"firstName", "Ada"}, {"identity", {{"type", "passport"}, {"front", "http://x/1.png"}}}};
  // An unknown level gives 404, while fields that are not an object, or are absent, give 400.
  QCOMPARE(kyc.submit("u1", Json{{"levelId", "nope"}, {"fields", fields}}).status, 404);
  QCOMPARE(kyc.submit("u1", Json{{"levelId", "kyc-level-1"}, {"fields", "text"}}).status, 400);
  QCOMPARE(kyc.submit("u1", Json{{"levelId", "kyc-level-1"}}).status, 400);

  // Also shows that the refusals above stored nothing: a leftover application for kyc-level-1
  // would turn this into the 400 that the repeat below gets.
  const SimAnswer created = kyc.submit("u1", Json{{"levelId", "kyc-level-1"}, {"fields", fields}});
  QCOMPARE(created.status, 200);
  const KycApplicationModel read = KycResponseBodies::submittedApplication(created.body);
  QCOMPARE(read.status, KycApplicationStatus::pending);
  QCOMPARE(read.levelId, QStringLiteral("kyc-level-1"));
  // The submitted fields must come back unchanged, including the nested identity object.
  QVERIFY(read.data == fields);
  QVERIFY(read.level.has_value());

  // One pending application per level; other users and levels are apart.
  QCOMPARE(kyc.submit("u1", Json{{"levelId", "kyc-level-1"}, {"fields", fields}}).status, 400);
  QCOMPARE(kyc.submit("u1", Json{{"levelId", "kyc-level-2"}, {"fields", Json::object()}}).status, 200);
  QCOMPARE(kyc.applicationsOf("u1").size(), std::size_t(2));
  // The latest submission comes first. The clock does not move in this test, so the order must
  // hold without any difference in time.
  QCOMPARE(json::text(json::find(kyc.applicationsOf("u1")[0], "levelId")), QStringLiteral("kyc-level-2"));
  QVERIFY(kyc.applicationsOf("u2").empty());
}

void SimulatedKycTest::uploads_data() {
  QTest::addColumn<QByteArray>("contentType");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("path");  // below the documents prefix, when stored
  // The length is given explicitly: one byte for \x89 plus the nine characters of "PNG-bytes" make
  // 10.
  const QByteArray png("\x89PNG-bytes", 10);
  QTest::newRow("file and field id") << kSimKycFormType
                                     << simKycForm({{"file", "scan.png", png}, {"fieldId", {}, "front"}}) << 200
                                     << "1/scan.png";
  // Besides the unquoted boundary, this checks that the space in "a b.jpg" is stored as an
  // underscore.
  QTest::newRow("bare boundary") << QByteArray("multipart/form-data; boundary=b0und")
                                 << simKycForm({{"file", "a b.jpg", png}}) << 200 << "1/a_b.jpg";
  // The folders and the leading dot are both dropped, so "../../etc/.passwd" is stored as "passwd"
  // under the same "1/" folder as the other rows.
  QTest::newRow("a path as file name stays in its folder")
      << kSimKycFormType << simKycForm({{"file", "../../etc/.passwd", png}}) << 200 << "1/passwd";
  QTest::newRow("no file part") << kSimKycFormType << simKycForm({{"fieldId", {}, "front"}}) << 400 << "";
  QTest::newRow("empty file") << kSimKycFormType << simKycForm({{"file", "x.png", ""}}) << 400 << "";
  // One byte over the limit is enough for 413, which keeps this case apart from the 400 of
  // malformed forms.
  QTest::newRow("too large") << kSimKycFormType
                             << simKycForm({{"file", "x.png", QByteArray(SimulatedKyc::kMaxDocumentBytes + 1, 'x')}})
                             << 413 << "";
  QTest::newRow("not multipart") << QByteArray("application/json") << QByteArray(R"({"file": "x"})") << 400 << "";
  // Sixty bytes end inside the part's header, just after "; filena", so there is no file name, no
  // content and no closing boundary.
  QTest::newRow("cut short") << kSimKycFormType << simKycForm({{"file", "x.png", png}}).left(60) << 400 << "";
}

void SimulatedKycTest::uploads() {
  QFETCH(QByteArray, contentType);
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  QFETCH(QString, path);
  ManualClock clock;
  SimulatedKyc kyc(clock);
  const SimAnswer answer = kyc.storeDocument("u1", contentType, body, kSimKycBase);
  QCOMPARE(answer.status, status);
  // A refused upload must leave nothing behind, and it has no URL to compare, so the row ends
  // here.
  if (status != 200) {
    QCOMPARE(kyc.documentCount(), 0);
    return;
  }
  // The URL is the caller's base, then the documents prefix, then the stored path; document()
  // below takes that path without the prefix.
  QCOMPARE(KycResponseBodies::uploadUrl(answer.body), kSimKycBase + SimulatedKyc::kDocumentsPrefix + path);
  QVERIFY(kyc.document(path) && *kyc.document(path) == QByteArray("\x89PNG-bytes", 10));
}
