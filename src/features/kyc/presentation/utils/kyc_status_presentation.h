#pragma once
// How an application's status, its dates and the progress read on the identity
// verification pages: the long and badge labels, the status colours, the date
// pattern and whole percentages.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

#include "features/kyc/domain/entities/kyc_application_entity.h"

namespace qv {

class GlobalThemeExtensions;

// "Pending Review", "Approved", "Rejected", "Additional Information Required".
QString kycStatusLongLabel(KycApplicationStatus status);
// "Pending", "Approved", "Rejected", "Action needed".
QString kycStatusBadgeLabel(KycApplicationStatus status);
// Amber, green, the theme's error colour, blue.
QColor kycStatusColor(KycApplicationStatus status, const GlobalThemeExtensions& theme);

inline const QColor kKycAmber = QColor(0xF5, 0x9E, 0x0B);
inline const QColor kKycGreen = QColor(0x10, 0xB9, 0x81);
inline const QColor kKycBlue = QColor(0x3B, 0x82, 0xF6);

// "MMM d, yyyy • HH:mm" in local time with English month names.
QString kycDateText(const QDateTime& moment);
// The application's date: updatedAt, else createdAt.
std::optional<QDateTime> kycApplicationDate(const KycApplicationEntity& application);
// The percentage as a whole number, halves away from zero ("33", "67").
QString kycPercentText(double percent);

// "Verification level" when an application's level is not known.
inline const QString kKycUnknownLevelName = QStringLiteral("Verification level");

}  // namespace qv
