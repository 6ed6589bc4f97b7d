#pragma once
// Readers of the KYC endpoints' answer bodies. The backend wraps its lists and
// records in several ways; these find the payload and read it strictly. Each
// throws FormatException for an answer of the wrong shape and json::TypeError for
// a record that does not read.

#include <QList>
#include <QString>

#include "core/json/json_reader.h"
#include "features/kyc/data/models/kyc_application_model.h"
#include "features/kyc/data/models/kyc_level_model.h"

namespace qv {

struct KycResponseBodies {
  // The value when it is a JSON object, else none.
  static const Json* asJsonMap(const Json& value);
  // A bare array; else the first of "data", "levels", "items", "results",
  // "applications" holding an array, or an object holding one under "levels",
  // "items", "data" or "results" (one level down only); else none.
  static const Json* extractList(const Json& body);
  // The record of a submission answer: "application", else "data" (each when an
  // object), else the body itself when it has an "id".
  static const Json& unwrapApplicationBody(const Json& body);

  static QList<KycLevelModel> levels(const Json& body);
  static QList<KycApplicationModel> applications(const Json& body);
  static KycApplicationModel submittedApplication(const Json& body);
  // The first present of data.url, data.fileUrl, url, fileUrl, or the body when
  // it is text, as text; "" when none is.
  static QString uploadUrl(const Json& body);
};

}  // namespace qv
