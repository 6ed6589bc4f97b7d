/*
 * Turns a status code into the words shown for it. The code is first brought to one canonical key,
 * the key is looked up in a fixed table, and a key the table lacks is spelled out from its own
 * words. The badge text is that same label in capitals, so the two cannot drift apart.
 */
#include "core/utils/status_text.h"

#include <QHash>

namespace qv {

namespace {

// Codes whose words differ from the code itself, keyed in canonical form
// (upper case, words joined by "_").
const QHash<QString, QString>& statusWords() {
  static const QHash<QString, QString> table{
      {QStringLiteral("ON_HOLD"), QStringLiteral("On hold")},
      {QStringLiteral("ONHOLD"), QStringLiteral("On hold")},
      {QStringLiteral("IN_PROGRESS"), QStringLiteral("In progress")},
      {QStringLiteral("INPROGRESS"), QStringLiteral("In progress")},
      {QStringLiteral("IN_REVIEW"), QStringLiteral("In review")},
      {QStringLiteral("UNDER_REVIEW"), QStringLiteral("Under review")},
      {QStringLiteral("AWAITING_REPLY"), QStringLiteral("Awaiting reply")},
      {QStringLiteral("PARTIALLY_FILLED"), QStringLiteral("Partially filled")},
      {QStringLiteral("NOT_STARTED"), QStringLiteral("Not started")},
      {QStringLiteral("ADDITIONAL_INFO_REQUIRED"), QStringLiteral("More information needed")},
  };
  return table;
}

QString canonicalStatusCode(const QString& code) {
  QString out = code.trimmed().toUpper();
  out.replace(u'-', u'_');
  out.replace(u' ', u'_');
  return out;
}

}  // namespace

QString statusLabel(const QString& code) {
  const QString key = canonicalStatusCode(code);
  if (key.isEmpty()) return {};
  if (const auto it = statusWords().constFind(key); it != statusWords().constEnd()) return *it;
  QString words = key.toLower();
  words.replace(u'_', u' ');
  // Runs of separators collapse here: "partly--filled" has the key "PARTLY__FILLED" and reads
  // "Partly filled". A code of separators alone, such as "-", ends up empty, hence the check
  // before the first letter is touched.
  words = words.simplified();
  if (!words.isEmpty()) words[0] = words[0].toUpper();
  return words;
}

QString statusBadgeText(const QString& code) {
  return statusLabel(code).toUpper();
}

}  // namespace qv
