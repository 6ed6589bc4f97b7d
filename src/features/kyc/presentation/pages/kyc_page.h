#pragma once
// The identity verification dashboard: the user's standing, their latest
// applications and one card per verification level with what the level allows.
// It leads to the level form and to the read-only application page, both pushed
// on the window's page stack; a form that comes back with true reloads it.
//
// The page gets its collaborators from its owner, who looks them up at the edge:
//
//   auto* page = new KycPage({.bloc = [&registry] { return registry.get<KycBloc>(); },
//                             .repository = [&registry] { return registry.get<KycRepository>(); }});
//   PageStack::of(this)->push(page);
//
// The page asks `bloc` once, while it is built, gives the holder the dashboard
// load at once, and closes it when the page goes.

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/widgets/app_surface.h"
#include "features/kyc/presentation/models/kyc_level_form.h"

class QAbstractButton;
class QStackedWidget;

namespace qv {

class KycBloc;
class KycCentredScroll;
class KycLevelCard;
class KycStatusCard;
class PullToRefresh;
class ThemedLabel;

struct KycPageDependencies {
  // A new KycBloc at each call, as the registry's factory gives it.
  std::function<std::shared_ptr<KycBloc>()> bloc;
  // Handed to every level form the page opens.
  KycLevelForm::RepositoryLookup repository;
};

// A tile of the "Your applications" list: status dot, level name (or
// "Verification level"), long status label and date, chevron; the whole tile
// opens the application.
class KycApplicationTile : public AppSurface {
  Q_OBJECT
 public:
  KycApplicationTile(const KycApplicationEntity& application, std::optional<QString> levelName,
                     std::function<void()> onTap, QWidget* parent = nullptr);

  QString title() const { return title_; }
  QString statusText() const;
  QString dateText() const;

 private:
  QString title_;
  ThemedLabel* status_;
  ThemedLabel* date_ = nullptr;
};

class KycPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 880;
  static constexpr int kMaxApplicationTiles = 5;
  static inline const QString kSubmittedMessage = QStringLiteral("Your KYC application has been submitted for review");

  enum class View { none, loading, error, dashboard };

  explicit KycPage(KycPageDependencies dependencies, QWidget* parent = nullptr);
  ~KycPage() override;

  KycBloc& bloc() const { return *bloc_; }
  View view() const;
  // The loading or error view's message; empty in the other views.
  QString viewMessage() const;
  QAbstractButton* retryButton() const;
  QWidget* backButton() const { return back_; }
  PullToRefresh* pullToRefresh() const { return pull_; }

  // The dashboard's parts, while it is shown.
  KycStatusCard* statusCard() const;
  QString progressText() const;
  QList<KycApplicationTile*> applicationTiles() const;
  QList<KycLevelCard*> levelCards() const;
  QWidget* emptyLevelsCard() const;
  // Every heading of the dashboard, top to bottom.
  QStringList headings() const;
  QWidget* dashboardColumn() const;

 private:
  void render();
  void showDashboard();
  void reload();
  QCoro::Task<void> pullReload();
  QCoro::Task<void> openApply(KycLevelEntity level);
  void openApplication(const KycApplicationEntity& application);
  void showOnly(QWidget* view);

  std::shared_ptr<KycBloc> bloc_;
  KycLevelForm::RepositoryLookup repository_;
  QWidget* back_;
  QStackedWidget* views_;
  QWidget* blank_;
  QWidget* loading_ = nullptr;
  QWidget* error_ = nullptr;
  PullToRefresh* pull_;
  KycCentredScroll* dashboard_;
};

}  // namespace qv
