#pragma once
// "<Kind>: <message>" of a failed result, "ok" otherwise, so a test compares an
// outcome in one line.

#include <QString>
#include <QStringList>

#include "core/errors/failures.h"

namespace qv::test {

inline QString failureKindName(Failure::Kind kind) {
  static const QStringList kinds{"Server",    "Network",  "Cache",   "Validation", "Auth",   "Unauthorized",
                                 "Forbidden", "NotFound", "Timeout", "Connection", "Unknown"};
  return kinds.value(int(kind));
}

inline QString failureText(const Failure& failure) {
  return failureKindName(failure.kind()) + QStringLiteral(": ") + failure.message();
}

template <class T>
QString failureText(const Result<T>& result) {
  if (result) return QStringLiteral("ok");
  return failureText(result.error());
}

}  // namespace qv::test
