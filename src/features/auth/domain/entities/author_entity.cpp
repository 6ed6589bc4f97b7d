/*
 * Maps the backend's status text to the enum, ignoring case, with pending as the fallback.
 */
#include "features/auth/domain/entities/author_entity.h"

namespace qv {

AuthorStatus authorStatusFromText(const QString& text) {
  const QString t = text.toUpper();
  if (t == u"APPROVED") return AuthorStatus::approved;
  if (t == u"REJECTED") return AuthorStatus::rejected;
  return AuthorStatus::pending;
}

}  // namespace qv
