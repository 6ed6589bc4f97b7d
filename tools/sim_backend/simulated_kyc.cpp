#include "simulated_kyc.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "iso_time.h"
#include "simulated_exchange.h"

namespace qv::backend {

namespace {

// Level 1 asks who the user is and for one identity document; level 2 for the
// address and where the money comes from. Together they use most field kinds.
const char* const kSimKycLevels = R"json([
  {"id": "kyc-level-1", "serviceId": null, "name": "Basic verification", "level": 1, "status": "ACTIVE",
   "description": "Confirm who you are with your name, date of birth and one identity document.",
   "features": ["Deposits", "Trading on live accounts", "Withdrawals up to 2,000 USD a day"],
   "createdAt": "2024-01-10T09:00:00.000Z", "updatedAt": "2024-01-10T09:00:00.000Z",
   "fields": [
     {"id": "firstName", "order": 1, "type": "TEXT", "label": "First name", "placeholder": "As on your document", "required": true},
     {"id": "lastName", "order": 2, "type": "TEXT", "label": "Last name", "placeholder": "As on your document", "required": true},
     {"id": "dateOfBirth", "order": 3, "type": "DATE", "label": "Date of birth", "required": true},
     {"id": "country", "order": 4, "type": "SELECT", "label": "Country of residence", "required": true,
      "options": [{"value": "DE", "label": "Germany"}, {"value": "FR", "label": "France"}, {"value": "GB", "label": "United Kingdom"},
                  {"value": "IN", "label": "India"}, {"value": "AE", "label": "United Arab Emirates"}]},
     {"id": "taxResident", "order": 5, "type": "RADIO", "label": "Tax resident in another country?",
      "options": [{"value": "no", "label": "No"}, {"value": "yes", "label": "Yes"}]},
     {"id": "taxNumber", "order": 6, "type": "TEXT", "label": "Foreign tax number", "required": true,
      "conditional": {"field": "taxResident", "operator": "equals", "value": "yes"}},
     {"id": "identity", "order": 7, "type": "IDENTITY", "label": "Identity document", "required": true,
      "description": "A clear photo, all four corners visible.", "defaultType": "passport",
      "identityTypes": [
        {"value": "passport", "label": "Passport", "fields": [
          {"id": "documentNumber", "type": "TEXT", "label": "Document number", "required": true},
          {"id": "front", "type": "FILE", "label": "Photo page", "required": true}]},
        {"value": "national_id", "label": "National ID card", "fields": [
          {"id": "documentNumber", "type": "TEXT", "label": "Document number", "required": true},
          {"id": "front", "type": "FILE", "label": "Front side", "required": true},
          {"id": "back", "type": "FILE", "label": "Back side", "required": true}]}]},
     {"id": "confirm", "order": 8, "type": "CHECKBOX", "label": "I confirm the information above is accurate", "required": true}
   ]},
  {"id": "kyc-level-2", "serviceId": null, "name": "Advanced verification", "level": 2, "status": "ACTIVE",
   "description": "Proof of address and the source of your funds, for higher limits.",
   "features": ["Withdrawals up to 50,000 USD a day", "Crypto deposits"],
   "createdAt": "2024-01-10T09:00:00.000Z", "updatedAt": "2024-01-10T09:00:00.000Z",
   "fields": [
     {"id": "address", "order": 1, "type": "SECTION", "label": "Residential address", "fields": [
       {"id": "street", "type": "TEXT", "label": "Street and number", "required": true},
       {"id": "city", "type": "TEXT", "label": "City", "required": true},
       {"id": "postalCode", "type": "TEXT", "label": "Postal code"}]},
     {"id": "proofOfAddress", "order": 2, "type": "FILE", "label": "Proof of address", "required": true,
      "description": "A utility bill or bank statement from the last three months.", "accept": "image/*", "maxSize": 10485760},
     {"id": "email", "order": 3, "type": "EMAIL", "label": "Contact e-mail", "placeholder": "name@example.com"},
     {"id": "phone", "order": 4, "type": "TEL", "label": "Phone number", "placeholder": "+49 30 1234567"},
     {"id": "annualIncome", "order": 5, "type": "NUMBER", "label": "Annual income (USD)", "min": 0, "step": 1000},
     {"id": "sourceOfFunds", "order": 6, "type": "RADIO", "label": "Main source of funds", "required": true,
      "options": [{"value": "salary", "label": "Salary"}, {"value": "business", "label": "Business income"},
                  {"value": "investments", "label": "Investments"}, {"value": "other", "label": "Other"}]},
     {"id": "sourceDetails", "order": 7, "type": "TEXTAREA", "label": "Tell us more", "rows": 3, "required": true,
      "conditional": {"field": "sourceOfFunds", "operator": "equals", "value": "other"}},
     {"id": "experience", "order": 8, "type": "MULTISELECT", "label": "Markets you have traded",
      "options": [{"value": "forex", "label": "Forex"}, {"value": "crypto", "label": "Crypto"},
                  {"value": "stocks", "label": "Stocks"}, {"value": "commodities", "label": "Commodities"}]},
     {"id": "website", "order": 9, "type": "URL", "label": "Company website"},
     {"id": "accessCode", "order": 10, "type": "PASSWORD", "label": "Statement access code"},
     {"id": "notes", "order": 11, "type": "TEXTAREA", "label": "Notes for the reviewer"},
     {"id": "internalRef", "order": 12, "type": "TEXT", "label": "Internal reference", "hidden": true}
   ]}
])json";

// Letters, digits, dots, dashes and underscores of the client's file name, so a
// stored document's path never leaves its folder.
QString simSafeFileName(const QString& fileName) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  QString name = QFileInfo(fileName).fileName();
  name.replace(unsafe, QStringLiteral("_"));
  while (name.startsWith(u'.')) name.remove(0, 1);
  name = name.left(80);
  return name.isEmpty() ? QStringLiteral("document") : name;
}

QByteArray simParameter(const QByteArray& header, const QByteArray& key) {
  for (QByteArray piece : header.split(';')) {
    piece = piece.trimmed();
    if (!piece.toLower().startsWith(key + '=')) continue;
    QByteArray value = piece.mid(key.size() + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    return value;
  }
  return {};
}

}  // namespace

std::vector<SimFormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body) {
  if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return {};
  const QByteArray boundary = simParameter(contentType, "boundary");
  if (boundary.isEmpty()) return {};
  const QByteArray delimiter = "--" + boundary;
  std::vector<SimFormPart> parts;
  qsizetype at = body.indexOf(delimiter);
  while (at >= 0) {
    at += delimiter.size();
    if (body.mid(at, 2) == "--") break;  // the closing delimiter
    if (body.mid(at, 2) == "\r\n") at += 2;
    const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
    if (headersEnd < 0) return {};
    const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
    if (next < 0) return {};
    SimFormPart part;
    for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
      const QByteArray header = line.trimmed();
      if (!header.toLower().startsWith("content-disposition:")) continue;
      part.name = simParameter(header, "name");
      part.fileName = QString::fromUtf8(simParameter(header, "filename"));
    }
    part.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(std::move(part));
    at = next + 2;
  }
  return parts;
}

SimulatedKyc::SimulatedKyc(Clock& clock) : clock_(clock), levels_(json::parse(kSimKycLevels)) {}

Json SimulatedKyc::levels() const {
  return levels_;
}

const Json* SimulatedKyc::levelById(const QString& id) const {
  for (const Json& level : levels_) {
    if (json::text(json::find(level, "id")) == id) return &level;
  }
  return nullptr;
}

Json SimulatedKyc::applicationsOf(const QString& userId) const {
  Json out = Json::array();
  for (auto it = applications_.rbegin(); it != applications_.rend(); ++it) {
    if (json::text(json::find(*it, "userId")) == userId) out.push_back(*it);
  }
  return out;
}

SimAnswer SimulatedKyc::submit(const QString& userId, const Json& body) {
  const QString levelId = json::text(json::find(body, "levelId"));
  const Json* level = levelById(levelId);
  if (!level) return SimAnswer::error(404, QStringLiteral("KYC level not found"));
  const Json* fields = json::find(body, "fields");
  if (!fields || !fields->is_object()) return SimAnswer::error(400, QStringLiteral("Fields are required"));
  for (const Json& held : applications_) {
    if (json::text(json::find(held, "userId")) == userId && json::text(json::find(held, "levelId")) == levelId &&
        json::text(json::find(held, "status")) == QLatin1String("PENDING")) {
      return SimAnswer::error(400, QStringLiteral("You already have a pending application for this level"));
    }
  }
  const QString now = iso(clock_.nowMs());
  Json levelSummary = *level;
  levelSummary.erase("fields");
  const Json application{{"id", json::toStd(QStringLiteral("kyc-app-%1").arg(nextApplication_++))},
                         {"userId", json::toStd(userId)},
                         {"levelId", json::toStd(levelId)},
                         {"status", "PENDING"},
                         {"data", *fields},
                         {"adminNotes", nullptr},
                         {"reviewedAt", nullptr},
                         {"createdAt", json::toStd(now)},
                         {"updatedAt", json::toStd(now)},
                         {"level", levelSummary}};
  applications_.push_back(application);
  return SimAnswer{.status = 200,
                   .body = Json{{"message", "KYC application submitted successfully"}, {"data", application}},
                   .pushes = {}};
}

SimAnswer SimulatedKyc::storeDocument(const QString& userId, const QByteArray& contentType, const QByteArray& body,
                                      const QString& baseUrl) {
  const std::vector<SimFormPart> parts = parseMultipartForm(contentType, body);
  const SimFormPart* file = nullptr;
  for (const SimFormPart& part : parts) {
    if (part.name == "file" && !part.fileName.isEmpty()) file = &part;
  }
  if (!file) return SimAnswer::error(400, QStringLiteral("No file uploaded"));
  if (file->bytes.isEmpty()) return SimAnswer::error(400, QStringLiteral("The file is empty"));
  if (file->bytes.size() > kMaxDocumentBytes) return SimAnswer::error(413, QStringLiteral("File too large"));
  int held = 0;
  for (const Document& d : documents_) held += d.owner == userId ? 1 : 0;
  if (held >= kMaxDocumentsPerUser) return SimAnswer::error(429, QStringLiteral("Too many documents"));
  const QString path = QStringLiteral("%1/%2").arg(nextDocument_++).arg(simSafeFileName(file->fileName));
  documents_.insert(path, Document{userId, file->bytes});
  const QString url = baseUrl + kDocumentsPrefix + path;
  return SimAnswer{.status = 200,
                   .body = Json{{"message", "File uploaded successfully"}, {"data", {{"url", json::toStd(url)}}}},
                   .pushes = {}};
}

const QByteArray* SimulatedKyc::document(const QString& path) const {
  const auto it = documents_.constFind(path);
  return it == documents_.constEnd() ? nullptr : &it->bytes;
}

}  // namespace qv::backend
