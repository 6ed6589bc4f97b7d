/*
 * Derives the whole standing card from a status, a progress value and an application count. Static
 * functions choose the words, the constructor lays them out beside a painted icon, timeline and
 * chips, and the accent is worked out from a copy of the status whenever something is drawn. Full
 * verification is tested first throughout, so it overrides a pending application. Texts and done
 * steps are fixed at construction; a new status needs a new card.
 */
#include "features/kyc/presentation/widgets/kyc_status_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/kyc/presentation/utils/kyc_status_presentation.h"

namespace qv {

namespace {

// Three steps joined by lines; a done step is a filled check in the accent.
class KycVerificationTimeline : public QWidget {
 public:
  // `done` needs an entry for each of the three steps, as painting reads it by step index.
  KycVerificationTimeline(QList<bool> done, KycColorFn accent) : done_(std::move(done)), accent_(std::move(accent)) {
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    static const QStringList steps{QStringLiteral("Start"), QStringLiteral("Review"), QStringLiteral("Verified")};
    const GlobalThemeExtensions t(this);
    const QColor accent = accent_(t);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr int dot = 20;
    // Equal slots with a dot in the middle of each: at width 300 the slots are 100 wide and the
    // dots centre on 50, 150 and 250.
    const int slot = width() / int(steps.size());
    const QFont font = t.labelS().font();
    for (int i = 0; i < steps.size(); ++i) {
      const int cx = slot * i + slot / 2;
      const QRectF circle(cx - dot / 2.0, 2, dot, dot);
      if (i > 0) {
        const int px = slot * (i - 1) + slot / 2;
        // A line takes the state of the step it leads to. With Start and Review done, the first
        // line is in the accent and the second in the border colour.
        painter.setPen(QPen(done_[i] ? accent : t.borderColor(), 2, Qt::SolidLine, Qt::RoundCap));
        // Starts and ends 6 px clear of the dots: between centres 50 and 150 it runs from 66 to
        // 134.
        painter.drawLine(QPointF(px + dot / 2.0 + 6, circle.center().y()),
                         QPointF(circle.left() - 6, circle.center().y()));
      }
      QvIcons::paint(painter, circle,
                     done_[i] ? QStringLiteral("check_circle_filled") : QStringLiteral("circle_outlined"),
                     done_[i] ? accent : t.textTertiary());
      // The line above used the pen too, so the caption's colour is set afresh for each step.
      painter.setPen(done_[i] ? accent : t.textTertiary());
      painter.setFont(font);
      // The caption begins 26 px down, which leaves 22 of the fixed 48 px for its text.
      painter.drawText(QRectF(slot * i, dot + 6, slot, height() - dot - 6), Qt::AlignHCenter | Qt::AlignTop, steps[i]);
    }
  }

 private:
  QList<bool> done_;
  KycColorFn accent_;
};

// The icon on a small rounded square tinted with the accent.
class KycStandingIcon : public QWidget {
 public:
  KycStandingIcon(QString icon, KycColorFn accent) : icon_(std::move(icon)), accent_(std::move(accent)) {
    setFixedSize(44, 44);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor accent = accent_(GlobalThemeExtensions(this));
    QPainter painter(this);
    paintKycRoundedFill(painter, QRectF(rect()), kycTint(accent, 0.16), 12);
    // 24 px of icon with 10 px on each side fills the 44 px square.
    QvIcons::paint(painter, QRectF(10, 10, 24, 24), icon_, accent);
  }

 private:
  QString icon_;
  KycColorFn accent_;
};

}  // namespace

// Green and amber are the same in every theme; only the fallback depends on it.
QColor kycStandingAccent(const KycStatusEntity& status, const GlobalThemeExtensions& theme) {
  if (status.isFullyVerified) return kKycGreen;
  if (status.pendingApplication) return kKycAmber;
  return theme.colors().primary;
}

// An approved level is named only while no application is pending: level 2 with a new application
// reads "Review in progress", without one "Level 2 approved".
QString KycStatusCard::titleFor(const KycStatusEntity& status) {
  if (status.isFullyVerified) return QStringLiteral("Verified");
  if (status.pendingApplication) return QStringLiteral("Review in progress");
  if (status.currentLevel) return QStringLiteral("Level %1 approved").arg(*status.currentLevel);
  return QStringLiteral("Not verified yet");
}

// Has no case of its own for an approved level, so "Level 2 approved" stands above the general
// invitation to verify.
QString KycStatusCard::subtitleFor(const KycStatusEntity& status) {
  if (status.isFullyVerified) return QStringLiteral("Your account meets identity requirements.");
  if (status.pendingApplication) return QStringLiteral("We are reviewing your latest submission.");
  return QStringLiteral("Verify your identity to unlock deposits, withdrawals, and higher limits.");
}

// Goes by the count, not by the pending application, as the Review step in the constructor does,
// so the spoken label follows the same test as the drawing.
QString KycStatusCard::timelineLabelFor(const KycStatusEntity& status, int applicationCount) {
  if (status.isFullyVerified) return QStringLiteral("Verification complete");
  if (applicationCount >= 1) return QStringLiteral("Verification submitted and under review");
  return QStringLiteral("Verification not started");
}

// The order matters: the constructor colours the first text as the count and the rest in the
// accent. One application gives "1 application", two give "2 applications"; a count of zero or
// less gives no chips at all.
QStringList KycStatusCard::chipTextsFor(const KycStatusEntity& status, double progress, int applicationCount) {
  if (applicationCount <= 0) return {};
  QStringList texts{QString::number(applicationCount) + QStringLiteral(" application") +
                        (applicationCount == 1 ? QString() : QStringLiteral("s")),
                    kycPercentText(progress) + QStringLiteral("% complete")};
  if (status.currentLevelName) texts << *status.currentLevelName;
  return texts;
}

// The base is built without content, which follows at the end. Its colour function is written out
// separately because the local `accent` does not exist yet at that point. Both capture the status
// by value, since they outlive the reference passed in.
KycStatusCard::KycStatusCard(const KycStatusEntity& status, double progress, int applicationCount, QWidget* parent)
    : KycTintedSurface(
          nullptr, [status](const GlobalThemeExtensions& t) { return kycStandingAccent(status, t); },
          QMargins(18, 18, 18, 18), 16, parent) {
  const KycColorFn accent = [status](const GlobalThemeExtensions& t) { return kycStandingAccent(status, t); };
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* head = new QHBoxLayout;
  head->setSpacing(14);
  // The icon's shape is chosen here for good; only its colour is worked out at each paint.
  head->addWidget(new KycStandingIcon(
                      status.isFullyVerified ? QStringLiteral("verified") : QStringLiteral("shield_outline"), accent),
                  0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  title_ = new ThemedLabel(titleFor(status), &GlobalThemeExtensions::h6);
  title_->setObjectName(QStringLiteral("statusTitle"));
  title_->setWordWrap(true);
  subtitle_ = new ThemedLabel(subtitleFor(status), &GlobalThemeExtensions::bodyM);
  subtitle_->setObjectName(QStringLiteral("statusSubtitle"));
  subtitle_->setWordWrap(true);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  head->addLayout(texts, 1);
  column->addLayout(head);

  // Start is done from the outset. Two applications without full verification give true, true,
  // false. The order must match stepNames and the steps the timeline paints.
  const QList<bool> done{true, applicationCount >= 1, status.isFullyVerified};
  static const QStringList stepNames{QStringLiteral("Start"), QStringLiteral("Review"), QStringLiteral("Verified")};
  for (int i = 0; i < stepNames.size(); ++i) {
    if (done[i]) doneSteps_ << stepNames[i];
  }
  timeline_ = new KycVerificationTimeline(done, accent);
  timeline_->setObjectName(QStringLiteral("timeline"));
  // The steps are painted, not child labels, so this name is what assistive tools can read of
  // them.
  timeline_->setAccessibleName(timelineLabelFor(status, applicationCount));
  column->addWidget(timeline_);

  const QStringList chipTexts = chipTextsFor(status, progress, applicationCount);
  // Without chips no row is added, which would otherwise cost the column's spacing.
  if (!chipTexts.isEmpty()) {
    auto* chipRow = new QWidget;
    auto* flow = new KycFlowLayout(chipRow);
    for (int i = 0; i < chipTexts.size(); ++i) {
      // The count in the secondary text colour, the progress and the level in the accent.
      const KycColorFn color =
          i == 0 ? KycColorFn([](const GlobalThemeExtensions& t) { return t.textSecondary(); }) : accent;
      // The fainter 0.10 tint goes with the count's quieter colour.
      auto* chip = new KycPill(chipTexts[i], color, i == 0 ? 0.10 : 0.14);
      flow->addWidget(chip);
      // Kept for the accessor only; the row widget owns the chips.
      chips_ << chip;
    }
    column->addWidget(chipRow);
  }
  setContent(body);
  // For example "Verified. Your account meets identity requirements."
  setSemanticLabel(title_->text() + QStringLiteral(". ") + subtitle_->text());
}

QString KycStatusCard::title() const {
  return title_->text();
}

QString KycStatusCard::subtitle() const {
  return subtitle_->text();
}

}  // namespace qv
