#pragma once
// One verification level on the dashboard: "L" and its number, its name and
// description, the latest application's status badge, a lock when locked, up to
// six feature chips, and the buttons its state allows ("View", then "Update" or
// "Start level", or a disabled "Complete previous level" when locked). A locked
// card is drawn at 55 % opacity.

#include <functional>

#include "features/kyc/presentation/utils/kyc_dashboard_logic.h"
#include "features/kyc/presentation/widgets/kyc_look.h"

class QPushButton;

namespace qv {

class KycLevelCard : public AppSurface {
  Q_OBJECT
 public:
  static constexpr int kMaxFeatureChips = 6;
  static constexpr qreal kLockedOpacity = 0.55;

  // An absent action hides its button.
  struct Actions {
    std::function<void()> onStart;
    std::function<void()> onView;
    std::function<void()> onUpdate;
  };

  KycLevelCard(const KycLevelUiState& state, Actions actions, QWidget* parent = nullptr);

  const KycLevelUiState& state() const { return state_; }
  // The buttons shown, left to right, by their text.
  QList<QPushButton*> buttons() const { return buttons_; }
  QPushButton* button(const QString& text) const;
  QStringList featureChips() const { return features_; }
  // The badge's text; empty without an application.
  QString badgeText() const { return badge_; }
  bool showsLock() const { return lock_; }

 private:
  QPushButton* addButton(const QString& text, const char* variant, std::function<void()> action);

  KycLevelUiState state_;
  QList<QPushButton*> buttons_;
  QStringList features_;
  QString badge_;
  bool lock_ = false;
  class QHBoxLayout* buttonRow_ = nullptr;
};

}  // namespace qv
