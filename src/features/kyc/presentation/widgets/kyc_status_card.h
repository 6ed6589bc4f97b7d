#pragma once
// The overall verification standing at the top of the dashboard: an accent
// colour (green when verified, amber while a review runs, else the primary
// colour), the title and subtitle, the Start / Review / Verified timeline and,
// once the user has applied, chips with the count, the progress and the level.

#include <QStringList>

#include "features/kyc/domain/repositories/kyc_repository.h"
#include "features/kyc/presentation/widgets/kyc_look.h"

namespace qv {

class KycPill;
class ThemedLabel;

// The accent of the standing: green, amber or the theme's primary colour.
QColor kycStandingAccent(const KycStatusEntity& status, const GlobalThemeExtensions& theme);

class KycStatusCard : public KycTintedSurface {
  Q_OBJECT
 public:
  KycStatusCard(const KycStatusEntity& status, double progress, int applicationCount, QWidget* parent = nullptr);

  // "Verified", "Review in progress", "Level n approved" or "Not verified yet".
  static QString titleFor(const KycStatusEntity& status);
  static QString subtitleFor(const KycStatusEntity& status);
  // "Verification complete", "Verification submitted and under review" or "Verification not started".
  static QString timelineLabelFor(const KycStatusEntity& status, int applicationCount);
  // "7 applications", "33% complete" and the level's name; none without applications.
  static QStringList chipTextsFor(const KycStatusEntity& status, double progress, int applicationCount);

  QString title() const;
  QString subtitle() const;
  QWidget* timeline() const { return timeline_; }
  // The timeline's steps that are done, of "Start", "Review", "Verified".
  QStringList doneSteps() const { return doneSteps_; }
  QList<KycPill*> chips() const { return chips_; }

 private:
  ThemedLabel* title_;
  ThemedLabel* subtitle_;
  QWidget* timeline_;
  QStringList doneSteps_;
  QList<KycPill*> chips_;
};

}  // namespace qv
