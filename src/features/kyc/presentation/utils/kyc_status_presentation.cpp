/*
 * Turns application statuses, dates and percentages into the texts and colours that the
 * verification screens show. The functions hold no state that callers can see, and the texts are
 * fixed English.
 */
#include "features/kyc/presentation/utils/kyc_status_presentation.h"

#include <QLocale>
#include <cmath>

#include "core/theme/global_theme_extensions.h"

namespace qv {

// There is no default case, so compilers can warn when a new status lacks a label; a value outside
// the enum gives an empty string.
QString kycStatusLongLabel(KycApplicationStatus status) {
  switch (status) {
    case KycApplicationStatus::pending:
      return QStringLiteral("Pending Review");
    case KycApplicationStatus::approved:
      return QStringLiteral("Approved");
    case KycApplicationStatus::rejected:
      return QStringLiteral("Rejected");
    case KycApplicationStatus::additionalInfoRequired:
      return QStringLiteral("Additional Information Required");
  }
  return {};
}

QString kycStatusBadgeLabel(KycApplicationStatus status) {
  switch (status) {
    case KycApplicationStatus::pending:
      return QStringLiteral("Pending");
    case KycApplicationStatus::approved:
      return QStringLiteral("Approved");
    case KycApplicationStatus::rejected:
      return QStringLiteral("Rejected");
    case KycApplicationStatus::additionalInfoRequired:
      return QStringLiteral("Action needed");
  }
  return {};
}

QColor kycStatusColor(KycApplicationStatus status, const GlobalThemeExtensions& theme) {
  switch (status) {
    case KycApplicationStatus::pending:
      return kKycAmber;
    case KycApplicationStatus::approved:
      return kKycGreen;
    case KycApplicationStatus::rejected:
      // Only the rejected colour follows the theme; the others are fixed constants.
      return theme.colors().error;
    case KycApplicationStatus::additionalInfoRequired:
      return kKycBlue;
  }
  return kKycAmber;
}

QString kycDateText(const QDateTime& moment) {
  // English month names whatever the machine's language.
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  // A moment of 14:05 UTC on 3 March 2024 reads "Mar 3, 2024 • 16:05" on a machine two hours
  // ahead.
  return english.toString(moment.toLocalTime(), QStringLiteral("MMM d, yyyy • HH:mm"));
}

std::optional<QDateTime> kycApplicationDate(const KycApplicationEntity& application) {
  // The same precedence decides which application is the latest in the dashboard logic, so keep
  // the two alike.
  return application.updatedAt ? application.updatedAt : application.createdAt;
}

QString kycPercentText(double percent) {
  // Rounds to the nearest whole number, halves away from zero: 66.67 gives "67" and 99.5 gives
  // "100".
  return QString::number(static_cast<qint64>(std::round(percent)));
}

}  // namespace qv
