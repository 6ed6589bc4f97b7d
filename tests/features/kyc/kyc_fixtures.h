/*
 * Builds the JSON records that KYC tests feed to the code under test, and lets QtTest print two
 * KYC enums by name. The record builders return a fresh Json at each call, so a test may alter its
 * copy without touching another test. The toString overloads lean on the text functions of the
 * entity header.
 */
#pragma once
// Records as the backend sends them, for the KYC tests.

#include "core/json/json_reader.h"

namespace qv::fixtures {

// The field is always required, so a form holding it does not pass until text is typed. Callers
// change only the id and the label.
inline Json kycTextField(const char* id, const char* label = "Full name") {
  return Json{{"id", id}, {"type", "TEXT"}, {"label", label}, {"required", true}};
}

// A level using most field kinds: a section, a select with options, a
// conditional field and an identity field with two document kinds.
inline Json kycLevelJson() {
  // The spelling of the types varies on purpose of coverage: "TEXT", "select" and "Image" stand
  // side by side. Nulls, absent keys and a timestamp with milliseconds are mixed in as well.
  return json::parse(R"({
    "id": "lvl-1", "serviceId": null, "name": "Basic", "description": "Name and document",
    "level": 1,
    "fields": [
      {"id": "name", "order": 1, "type": "TEXT", "label": "Full name", "placeholder": "As on your ID",
       "required": true, "validation": {"minLength": 2, "maxLength": 80, "pattern": null, "message": "Too short"}},
      {"id": "country", "order": 2, "type": "select", "label": "Country",
       "options": [{"value": "de", "label": "Germany"}, {"value": "fr", "label": "France"}]},
      {"id": "address", "type": "SECTION", "label": "Address",
       "fields": [{"id": "city", "type": "TEXT", "label": "City"}]},
      {"id": "vat", "type": "NUMBER", "label": "VAT number", "min": 0, "step": 1,
       "conditional": {"field": "country", "operator": "equals", "value": "de"}},
      {"id": "scan", "type": "Image", "label": "Selfie", "accept": "image/*", "maxSize": 5242880,
       "multiple": false, "verificationField": {"serviceFieldId": "selfie", "mappingType": "DIRECT"}},
      {"id": "doc", "type": "IDENTITY", "label": "Identity document", "defaultType": "passport",
       "requireSelfie": true, "hidden": false,
       "identityTypes": [
         {"value": "passport", "label": "Passport", "fields": [{"id": "front", "type": "FILE", "label": "Photo page"}]},
         {"value": "id", "label": "ID card", "fields": [{"id": "front", "type": "FILE", "label": "Front"},
                                                        {"id": "back", "type": "FILE", "label": "Back"}]}]}
    ],
    "features": ["Deposits", "Withdrawals up to 1,000 USD"],
    "status": "ACTIVE",
    "createdAt": "2024-03-01T10:00:00Z", "updatedAt": "2024-03-02T11:30:00.250Z"
  })");
}

inline Json kycApplicationJson() {
  // The keys of data are not in alphabetical order ("zeta" comes first), so a reader that sorts
  // them gives a visibly different result. The nested level carries no fields list.
  return json::parse(R"({
    "id": "app-1", "userId": "u-1", "levelId": "lvl-1", "status": "PENDING",
    "data": {"zeta": "last", "name": "Ada Lovelace", "age": 36, "doc": {"type": "passport", "front": "https://x/f.png"}},
    "adminNotes": null, "reviewedAt": null, "createdAt": "2024-03-05T09:00:00Z", "updatedAt": "2024-03-05T09:00:00Z",
    "level": {"id": "lvl-1", "name": "Basic", "level": 1, "status": "ACTIVE"},
    "verificationResult": {"id": "vr-1", "applicationId": "app-1", "serviceId": "svc", "status": "VERIFIED",
                           "result": {"score": 0.98}, "createdAt": "2024-03-05T09:01:00Z", "updatedAt": null}
  })");
}

}  // namespace qv::fixtures

#include <QtTest/qtestcase.h>

#include "features/kyc/domain/entities/kyc_application_entity.h"

// How test failures print the KYC kinds.
namespace qv {
// QtTest finds this by argument-dependent lookup, so it must stay in the enum's namespace. The
// text is duplicated because the byte array dies with the statement; QtTest releases the copy with
// delete[].
inline char* toString(KycFieldType type) {
  return qstrdup(kycFieldTypeText(type).toUtf8().constData());
}
inline char* toString(KycApplicationStatus status) {
  return qstrdup(kycApplicationStatusText(status).toUtf8().constData());
}
}  // namespace qv
