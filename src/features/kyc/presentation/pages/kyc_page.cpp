/*
 * Turns the states of a KycBloc into the widgets of one page and sends the user's actions back as
 * new load requests or pushed pages. A state change runs render, which picks the one view to show
 * in views_; a loaded state also rebuilds the dashboard column with the card builders at the top.
 * The cards' callbacks open the level form or the read-only application page, and a form that
 * yields true requests a fresh load. Those callbacks hold copies of their level or application,
 * because the state they were built from is replaced by later ones.
 */
#include "features/kyc/presentation/pages/kyc_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/detached.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/kyc/presentation/bloc/kyc_bloc.h"
#include "features/kyc/presentation/pages/kyc_application_detail_page.h"
#include "features/kyc/presentation/pages/kyc_level_application_page.h"
#include "features/kyc/presentation/utils/kyc_dashboard_logic.h"
#include "features/kyc/presentation/utils/kyc_status_presentation.h"
#include "features/kyc/presentation/widgets/kyc_app_bar.h"
#include "features/kyc/presentation/widgets/kyc_level_card.h"
#include "features/kyc/presentation/widgets/kyc_look.h"
#include "features/kyc/presentation/widgets/kyc_status_card.h"

namespace qv {

namespace {

// A 10 by 10 circle in the status colour.
class KycStatusDot : public QWidget {
 public:
  explicit KycStatusDot(KycApplicationStatus status) : status_(status) { setFixedSize(10, 10); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Looked up at each paint, so a repaint after a theme change uses the new colours.
    painter.setBrush(kycStatusColor(status_, GlobalThemeExtensions(this)));
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  KycApplicationStatus status_;
};

// A fully rounded bar 8 high, filled to `fraction` in the primary colour on the border colour.
class KycProgressBar : public QWidget {
 public:
  // Clamped so that painting can rely on the range: 1.2 fills the bar and -0.1 leaves it empty.
  explicit KycProgressBar(double fraction) : fraction_(std::clamp(fraction, 0.0, 1.0)) {
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter painter(this);
    paintKycRoundedFill(painter, QRectF(rect()), t.borderColor(), 4);
    if (fraction_ > 0) {
      // Any progress above zero fills at least 8 pixels, the bar's height, so both ends stay round
      // with the radius of 4. At a width of 200, a fraction of 0.01 would give 2 pixels and is
      // drawn as 8; a fraction of 0 draws no fill at all.
      paintKycRoundedFill(painter, QRectF(0, 0, std::max(8.0, width() * fraction_), height()), t.colors().primary, 4);
    }
  }

 private:
  double fraction_;
};

// The object name set here is the one headings() searches for, so the two must change together.
ThemedLabel* kycHeading(const QString& text) {
  auto* heading = new ThemedLabel(text, &GlobalThemeExtensions::h6);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setContentsMargins(2, 10, 2, 0);
  return heading;
}

ThemedLabel* kycPrimaryText(const QString& text, const char* objectName) {
  // The style is a function of the theme rather than a fixed value, so the label can work it out
  // again for another theme.
  auto* label = new ThemedLabel(text, [](const GlobalThemeExtensions& t) {
    TextStyle style = t.labelL().withColor(t.colors().primary);
    style.weight = 700;
    return style;
  });
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

// The progress in words and figures above its bar.
QWidget* kycProgressHero(double progress, const KycStatusEntity& status) {
  // `progress` is a percentage, while the bar takes a fraction: 66.67 is shown as "67%" and fills
  // 0.6667 of the bar.
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(
      new QvIconView(QStringLiteral("shield"), 22, [](const GlobalThemeExtensions& t) { return t.colors().primary; }));
  // The wording depends on the status entity and not on `progress`, so the two inputs should
  // describe the same load.
  auto* text =
      new ThemedLabel(status.isFullyVerified ? QStringLiteral("Verification complete")
                                             : QStringLiteral("Complete verification to unlock trading limits"),
                      &GlobalThemeExtensions::labelL);
  text->setWordWrap(true);
  row->addWidget(text, 1);
  row->addWidget(kycPrimaryText(kycPercentText(progress) + QStringLiteral("%"), "progressText"));
  column->addLayout(row);
  column->addWidget(new KycProgressBar(progress / 100.0));
  auto* card = new AppSurface(body, QMargins(16, 16, 16, 16), 14);
  card->setObjectName(QStringLiteral("progressHero"));
  return card;
}

// Stands in for the level cards when the list is empty. emptyLevelsCard() finds it by its object
// name among the column's direct children.
QWidget* kycEmptyLevelsCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(8);
  column->addWidget(
      new QvIconView(QStringLiteral("shield"), 40, [](const GlobalThemeExtensions& t) { return t.textTertiary(); }), 0,
      Qt::AlignHCenter);
  auto* title = new ThemedLabel(QStringLiteral("No verification levels yet"), &GlobalThemeExtensions::labelL);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* hint = new ThemedLabel(QStringLiteral("Levels will appear here when your administrator enables KYC."),
                               &GlobalThemeExtensions::bodyM);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* card = new AppSurface(body, QMargins(16, 20, 16, 20), 14);
  card->setObjectName(QStringLiteral("emptyLevels"));
  return card;
}

QWidget* kycBenefitsCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(QStringLiteral("Why verify?"), &GlobalThemeExtensions::labelL));
  // Icon name and text of each row, in the order shown; another pair here adds another row.
  const std::pair<const char*, const char*> benefits[] = {{"trending_up", "Higher limits"},
                                                          {"account_balance_wallet", "Faster withdrawals"},
                                                          {"support_agent", "Priority support"}};
  for (const auto& [icon, text] : benefits) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new QvIconView(QString::fromLatin1(icon), 20,
                                  [](const GlobalThemeExtensions& t) { return t.colors().primary; }));
    row->addWidget(new ThemedLabel(QString::fromLatin1(text), &GlobalThemeExtensions::bodyM), 1);
    column->addLayout(row);
  }
  auto* card = new AppSurface(body, QMargins(16, 16, 16, 16), 14);
  card->setObjectName(QStringLiteral("benefits"));
  return card;
}

}  // namespace

// The base starts without content because the body is built from title_, which is ready only after
// the base; setContent hands the body over at the end. A missing level name is replaced here once,
// so title(), the label and the semantic label agree.
KycApplicationTile::KycApplicationTile(const KycApplicationEntity& application, std::optional<QString> levelName,
                                       std::function<void()> onTap, QWidget* parent)
    : AppSurface(nullptr, QMargins(14, 12, 14, 12), 12, parent), title_(levelName.value_or(kKycUnknownLevelName)) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new KycStatusDot(application.status), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new ThemedLabel(title_, &GlobalThemeExtensions::labelL);
  // A level name can be of any length, so it is cut to the row's width instead of widening the
  // tile.
  title->setElided(true);
  texts->addWidget(title);
  status_ = new ThemedLabel(kycStatusLongLabel(application.status), &GlobalThemeExtensions::bodyM);
  texts->addWidget(status_);
  // Without any date the label is not made and date_ stays null, which dateText() turns into an
  // empty string.
  if (const auto date = kycApplicationDate(application)) {
    date_ = new ThemedLabel(kycDateText(*date), &GlobalThemeExtensions::bodyS);
    texts->addWidget(date_);
  }
  row->addLayout(texts, 1);
  row->addWidget(new QvIconView(QStringLiteral("chevron_right"), 20,
                                [](const GlobalThemeExtensions& t) { return t.textTertiary(); }),
                 0, Qt::AlignVCenter);
  setContent(body);
  setOnTap(std::move(onTap));
  // Needs status_ to exist already. It joins title and status into one phrase, such as "Basic,
  // Pending Review"; the date is left out.
  setSemanticLabel(title_ + QStringLiteral(", ") + status_->text());
}

QString KycApplicationTile::statusText() const {
  return status_->text();
}

QString KycApplicationTile::dateText() const {
  return date_ ? date_->text() : QString();
}

// The order matters: the views exist before render uses them, and the signal is connected before
// the load is requested, so no state that follows the request is missed. The render in between
// shows the state the holder already has.
KycPage::KycPage(KycPageDependencies dependencies, QWidget* parent)
    : QWidget(parent), bloc_(dependencies.bloc()), repository_(std::move(dependencies.repository)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new BackAppBar(QStringLiteral("Identity verification"), kycBarLook());
  back_ = bar->backButton();
  root->addWidget(bar);
  views_ = new QStackedWidget;
  root->addWidget(views_, 1);
  // The blank view and the pull view stay in the stack for the page's whole life; showOnly removes
  // only loading and error views.
  views_->addWidget(blank_ = new QWidget);
  dashboard_ = new KycCentredScroll(kMaxContentWidth);
  pull_ = new PullToRefresh(dashboard_, [this] { return pullReload(); });
  views_->addWidget(pull_);
  connect(bloc_.get(), &StateHolderBase::changed, this, &KycPage::render);
  render();
  bloc_->add(KycDashboardLoadRequested{});
}

KycPage::~KycPage() {
  // Its requests end with the page: the holder emits nothing more and goes once idle.
  bloc_->close();
}

void KycPage::reload() {
  bloc_->add(KycDashboardLoadRequested{});
}

// The task ends as soon as the load is requested and does not wait for its data; the result
// arrives later through render.
QCoro::Task<void> KycPage::pullReload() {
  reload();
  co_return;
}

// Makes `view` the current one, adding it to the stack if it is new. Callers store a new loading
// or error view in its member only after this call, because the member must still point to the old
// view for it to be dropped here.
void KycPage::showOnly(QWidget* view) {
  // Loading and error views are made for their message and dropped when left.
  for (QWidget** transient : {&loading_, &error_}) {
    if (*transient && *transient != view) {
      // Deletion is deferred because the view may still be in use: the error view's own retry
      // button calls reload, which can lead back here before its click handler has returned.
      views_->removeWidget(*transient);
      (*transient)->deleteLater();
      *transient = nullptr;
    }
  }
  if (views_->indexOf(view) < 0) views_->addWidget(view);
  views_->setCurrentWidget(view);
}

// Runs once while the page is built and then at each change of the holder. Every branch ends in
// exactly one visible view, and a state not named here gets the blank one.
void KycPage::render() {
  const KycState& state = bloc_->state();
  if (const auto* loading = std::get_if<KycLoading>(&state)) {
    // A new view is made for each loading state, so a changed message needs no update of an
    // existing widget.
    auto* view = new LoadingWidget(loading->message);
    showOnly(view);
    loading_ = view;
  } else if (const auto* error = std::get_if<KycError>(&state)) {
    auto* view = new ErrorWidget(error->message, [this] { reload(); });
    showOnly(view);
    error_ = view;
    // The message appears twice, in the view with its retry button and as a snack bar.
    SnackBarHost::of(this)->show({.message = error->message, .background = GlobalThemeExtensions(this).colors().error});
  } else if (std::holds_alternative<KycApplicationSubmitSuccess>(state)) {
    showOnly(blank_);
    SnackBarHost::of(this)->show({.message = kSubmittedMessage, .background = kKycGreen});
    // This state carries no dashboard data, so the page stays blank until the requested load
    // brings the next state.
    reload();
  } else if (std::holds_alternative<KycDashboardLoaded>(state)) {
    showOnly(pull_);  // first, so the new cards are laid out in a shown column
    showDashboard();
  } else {
    showOnly(blank_);
  }
}

// Call only while the state is KycDashboardLoaded, as render ensures; with another state std::get
// throws.
void KycPage::showDashboard() {
  const auto& loaded = std::get<KycDashboardLoaded>(bloc_->state());
  const double progress = verificationProgressPercent(loaded.levels, loaded.applications);
  const QList<KycLevelUiState> levelStates = buildLevelUiStates(loaded.applications, loaded.levels);

  // The column is rebuilt from scratch for each loaded state, so look the cards up again after a
  // load instead of keeping pointers to them. settleColumn comes last, once all the widgets are
  // in.
  dashboard_->clearColumn();
  QVBoxLayout* column = dashboard_->columnLayout();
  column->addWidget(new KycStatusCard(loaded.status, progress, int(loaded.applications.size())));
  column->addWidget(kycProgressHero(progress, loaded.status));

  if (!loaded.applications.isEmpty()) {
    column->addWidget(kycHeading(QStringLiteral("Your applications")));
    // Takes the first five in the list's own order, without sorting by date; with seven
    // applications the last two get no tile, though the status card still counts seven.
    for (const KycApplicationEntity& application : loaded.applications.mid(0, kMaxApplicationTiles)) {
      // Stays empty when no listed level has the application's levelId, and the tile then uses its
      // fallback title.
      std::optional<QString> levelName;
      for (const KycLevelEntity& level : loaded.levels) {
        if (level.id == application.levelId) {
          levelName = level.name;
          break;
        }
      }
      column->addWidget(
          new KycApplicationTile(application, levelName, [this, application] { openApplication(application); }));
    }
  }

  column->addWidget(kycHeading(QStringLiteral("Verification levels")));
  if (loaded.levels.isEmpty()) column->addWidget(kycEmptyLevelsCard());
  for (const KycLevelUiState& levelState : levelStates) {
    KycLevelCard::Actions actions;
    // Copied for the callbacks, which outlive levelStates and this function.
    const KycLevelEntity level = levelState.level;
    // An action left unset tells the card that the level does not offer it; both start and update
    // open the same form.
    if (levelState.canStart) actions.onStart = [this, level] { runDetached(openApply(level)); };
    if (levelState.canUpdate) actions.onUpdate = [this, level] { runDetached(openApply(level)); };
    if (levelState.hasApplication) {
      const KycApplicationEntity latest = *levelState.latestApplication;
      actions.onView = [this, latest] { openApplication(latest); };
    }
    column->addWidget(new KycLevelCard(levelState, std::move(actions)));
  }
  column->addWidget(kycBenefitsCard());
  column->addStretch(1);
  dashboard_->settleColumn();
}

// `level` is taken by value so that it lives in the coroutine's frame: the card whose callback
// started this may be gone before the form closes.
QCoro::Task<void> KycPage::openApply(KycLevelEntity level) {
  PageStack* stack = PageStack::of(this);
  if (!stack) co_return;
  // The page can be destroyed while the form is open, so `this` must not be touched after the
  // await until this pointer has been checked.
  QPointer<KycPage> self(this);
  // The lookup is copied, not moved, because later forms need it too.
  auto* form = new KycLevelApplicationPage(std::move(level), repository_);
  auto closed = stack->pushForResult<bool>(form);
  const std::optional<bool> submitted = co_await std::move(closed);
  if (!self) co_return;  // the dashboard went while the form was open
  // Leaving the form without submitting gives no value, which counts as false and keeps the
  // dashboard as it is.
  if (submitted.value_or(false)) reload();
}

// Nothing is awaited here, since the read-only page has no result that would call for a reload.
// Outside a page stack the tap does nothing.
void KycPage::openApplication(const KycApplicationEntity& application) {
  if (PageStack* stack = PageStack::of(this)) stack->push(new KycApplicationDetailPage(application));
}

KycPage::View KycPage::view() const {
  QWidget* current = views_->currentWidget();
  if (current == pull_) return View::dashboard;
  // The null check keeps an empty stack from matching a loading_ that is null as well.
  if (current && current == loading_) return View::loading;
  if (current && current == error_) return View::error;
  return View::none;
}

QString KycPage::viewMessage() const {
  if (view() == View::loading) {
    // The cast holds because render stores nothing but a LoadingWidget in loading_. Its label can
    // be absent, unlike the error view's, which is used unchecked below.
    const ThemedLabel* message = static_cast<LoadingWidget*>(loading_)->messageLabel();
    return message ? message->text() : QString();
  }
  if (view() == View::error) return static_cast<ErrorWidget*>(error_)->messageLabel()->text();
  return {};
}

QAbstractButton* KycPage::retryButton() const {
  return error_ ? static_cast<ErrorWidget*>(error_)->retryButton() : nullptr;
}

// The column is cleared only when new data arrives, so this and the lookups below still find the
// previous cards while a loading or error view is in front. Before the first load it gives null.
KycStatusCard* KycPage::statusCard() const {
  return dashboard_->column()->findChild<KycStatusCard*>(QString(), Qt::FindDirectChildrenOnly);
}

QString KycPage::progressText() const {
  // Searches at any depth, because the label sits inside the progress card and not directly in the
  // column.
  const auto* label = dashboard_->column()->findChild<ThemedLabel*>(QStringLiteral("progressText"));
  return label ? label->text() : QString();
}

QList<KycApplicationTile*> KycPage::applicationTiles() const {
  return dashboard_->column()->findChildren<KycApplicationTile*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<KycLevelCard*> KycPage::levelCards() const {
  return dashboard_->column()->findChildren<KycLevelCard*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* KycPage::emptyLevelsCard() const {
  return dashboard_->column()->findChild<QWidget*>(QStringLiteral("emptyLevels"), Qt::FindDirectChildrenOnly);
}

QStringList KycPage::headings() const {
  QStringList out;
  // The headings are added to the column from top to bottom, and findChildren returns direct
  // children in that order.
  for (const ThemedLabel* heading :
       dashboard_->column()->findChildren<ThemedLabel*>(QStringLiteral("heading"), Qt::FindDirectChildrenOnly)) {
    out << heading->text();
  }
  return out;
}

QWidget* KycPage::dashboardColumn() const {
  return dashboard_->column();
}

}  // namespace qv
