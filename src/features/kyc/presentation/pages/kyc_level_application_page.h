#pragma once
// The form in which a user applies for one verification level. Pushed on the
// window's page stack with pushForResult<bool>: it pops with true after a
// successful submission, and gives none when the user leaves it otherwise.
//
//   auto page = new KycLevelApplicationPage(level, [&registry] { return registry.get<KycRepository>(); });
//   const bool submitted = (co_await PageStack::of(this)->pushForResult<bool>(page)).value_or(false);

#include <QWidget>

#include "core/time/clock.h"
#include "core/widgets/content_column.h"
#include "features/kyc/presentation/models/kyc_level_form.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class CircularProgressIndicator;
class KycFieldControls;
class ThemedLabel;

class KycLevelApplicationPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = kContentMaxWidth;

  // `repository` is asked for at every submission and upload; images come from
  // the platform's image picker; `clock` gives the day a date picker opens on.
  KycLevelApplicationPage(KycLevelEntity level, KycLevelForm::RepositoryLookup repository,
                          const Clock& clock = Clock::system(), QWidget* parent = nullptr);
  ~KycLevelApplicationPage() override;

  KycLevelForm* form() const { return form_; }
  QPushButton* submitButton() const { return submit_; }
  QWidget* busyOverlay() const { return overlay_; }
  QWidget* backButton() const { return back_; }
  QWidget* descriptionPanel() const { return description_; }
  // The root widget of a field's control; none for an unknown id.
  QWidget* controlOf(const QString& fieldId) const;
  // The column holding the controls, at most kMaxContentWidth wide.
  QWidget* contentColumn() const { return column_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void showNotice(const KycFormNotice& notice);
  void submit();
  void applyPadding();

  KycLevelForm* form_;
  std::unique_ptr<KycFieldControls> controls_;
  QWidget* back_;
  QScrollArea* scroll_;
  QWidget* column_;
  QVBoxLayout* outer_;
  QWidget* description_ = nullptr;
  QPushButton* submit_;
  CircularProgressIndicator* submitSpinner_;
  QWidget* overlay_;
  bool watchingStack_ = false;
};

}  // namespace qv
