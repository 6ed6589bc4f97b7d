/*
 * Shows a KycLevelForm as a scrolling page and passes the user's actions to it. The form owns the
 * state: its changed signal leads to render(), which copies that state into the widgets, its
 * notices become snack bars, and its submitted signal takes the page off the stack. A click on the
 * button starts the form's submission as a detached task, during which an overlay covers the page.
 * The form must be made before the controls, which work on it, and it is closed once the page has
 * left its stack.
 */
#include "features/kyc/presentation/pages/kyc_level_application_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_breakpoints.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/app_surface.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/image_picker.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/kyc/presentation/widgets/kyc_app_bar.h"
#include "features/kyc/presentation/widgets/kyc_field_controls.h"

namespace qv {

namespace {

// The translucent layer over the page while the submission runs: it takes every
// click and key, and holds a card with a spinner in its centre.
class KycBusyOverlay : public QWidget {
 public:
  // The overlay is a child of the page but belongs to no layout, so render() and resizeEvent()
  // have to size it. It starts hidden, and its focus policy goes with render() giving it the
  // focus, which brings key presses here instead of to a field.
  explicit KycBusyOverlay(QWidget* page) : QWidget(page) {
    setFocusPolicy(Qt::StrongFocus);
    auto* spinner = new CircularProgressIndicator(32, 3);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(spinner, 0, Qt::AlignCenter);
    card_ = new AppSurface(holder, QMargins(24, 24, 24, 24), 12);
    auto* center = new QVBoxLayout(this);
    center->addWidget(card_, 0, Qt::AlignCenter);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor scrim = GlobalThemeExtensions(this).colors().shadow;
    scrim.setAlphaF(0.35);
    painter.fillRect(rect(), scrim);
  }
  // Accepting an event ends its journey; an ignored one would travel on to the page, the overlay's
  // parent.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }

 private:
  AppSurface* card_;
};

}  // namespace

KycLevelApplicationPage::KycLevelApplicationPage(KycLevelEntity level, KycLevelForm::RepositoryLookup repository,
                                                 const Clock& clock, QWidget* parent)
    : QWidget(parent) {
  // The form keeps this picker, so it holds the page through a QPointer, which turns null when the
  // page is deleted. A call after that returns none, the same answer as a cancelled pick.
  form_ = new KycLevelForm(
      std::move(level), std::move(repository),
      [self = QPointer<KycLevelApplicationPage>(this)]() -> QCoro::Task<std::optional<QString>> {
        if (!self) co_return std::nullopt;
        co_return co_await pickImageFile(self);
      },
      this);
  controls_ = std::make_unique<KycFieldControls>(form_, clock);
  // The level parameter has been moved into the form, so the rest of the constructor reads the
  // form's copy.
  const KycLevelEntity& shown = form_->level();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new BackAppBar(shown.name, kycBarLook());
  back_ = bar->backButton();
  root->addWidget(bar);

  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new QWidget;
  outer_ = new QVBoxLayout(canvas);
  auto* centred = new QHBoxLayout;
  // The column has the only non-zero stretch, so it takes the width first, up to kMaxContentWidth.
  // What is left over goes to the two side stretches and keeps the column centred.
  centred->addStretch(0);
  column_ = new QWidget;
  column_->setMaximumWidth(kMaxContentWidth);
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centred->addWidget(column_, 1);
  centred->addStretch(0);
  outer_->addLayout(centred);
  // Takes up the spare height, so a short form stays at the top of the view.
  outer_->addStretch(1);
  scroll_->setWidget(canvas);
  root->addWidget(scroll_, 1);

  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  if (shown.description && !shown.description->trimmed().isEmpty()) {
    auto* text = new ThemedLabel(*shown.description, &GlobalThemeExtensions::bodyM);
    text->setWordWrap(true);
    description_ = new AppSurface(text);
    description_->setObjectName(QStringLiteral("description"));
    column->addWidget(description_);
  }
  if (shown.fields) controls_->build(*shown.fields, column);

  submit_ = new QPushButton(QStringLiteral("Submit verification"));
  submit_->setObjectName(QStringLiteral("submit"));
  submit_->setProperty("variant", "filled");
  submit_->setCursor(Qt::PointingHandCursor);
  // A layout inside the button centres the spinner on its face; render() empties the button's text
  // while the spinner shows, so the two don't overlap.
  auto* inButton = new QHBoxLayout(submit_);
  inButton->setContentsMargins(0, 0, 0, 0);
  submitSpinner_ = new CircularProgressIndicator(20, 2.5);
  inButton->addWidget(submitSpinner_, 0, Qt::AlignCenter);
  column->addSpacing(8);
  column->addWidget(submit_);

  overlay_ = new KycBusyOverlay(this);

  connect(submit_, &QPushButton::clicked, this, &KycLevelApplicationPage::submit);
  connect(form_, &KycLevelForm::changed, this, &KycLevelApplicationPage::render);
  connect(form_, &KycLevelForm::notice, this, &KycLevelApplicationPage::showNotice);
  // pop(true) is called just when this page is on top, since another page may have been opened
  // above it while the answer was under way. In that case, or with no stack found, popFrom is
  // given this page instead.
  connect(form_, &KycLevelForm::submitted, this, [this] {
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) {
      stack->pop(true);
    } else {
      PageStack::popFrom(this);
    }
  });
  applyPadding();
  render();
}

// Deleting controls_ needs the full KycFieldControls type, which is included here. As a member it
// is destroyed before QWidget deletes the child objects, so the controls go before the form they
// point to.
KycLevelApplicationPage::~KycLevelApplicationPage() = default;

QWidget* KycLevelApplicationPage::controlOf(const QString& fieldId) const {
  return controls_->controlOf(fieldId);
}

// Sets each widget from the form's present state and keeps none of its own, so it can be called at
// any time once the constructor has made the widgets.
void KycLevelApplicationPage::render() {
  controls_->refresh();
  const bool submitting = form_->isSubmitting();
  submit_->setEnabled(!submitting);
  submit_->setText(submitting ? QString() : QStringLiteral("Submit verification"));
  submitSpinner_->setColor(GlobalThemeExtensions(this).colors().primary);
  submitSpinner_->setVisible(submitting);
  overlay_->setGeometry(rect());
  overlay_->setVisible(submitting);
  if (submitting) {
    // The overlay is raised above its siblings, then focused, so that typing no longer reaches the
    // field that had the focus.
    overlay_->raise();
    overlay_->setFocus();
  }
}

// What the notice leaves open stays at the SnackBarSpec defaults: the duration when none is given,
// and both colours for the plain style.
void KycLevelApplicationPage::showNotice(const KycFormNotice& notice) {
  const GlobalThemeExtensions t(this);
  SnackBarSpec spec{.message = notice.message};
  if (notice.durationMs) spec.durationMs = *notice.durationMs;
  switch (notice.style) {
    case KycFormNotice::Style::plain:
      break;
    case KycFormNotice::Style::success:
      spec.background = t.design().success;
      spec.textColor = QColor(Qt::white);
      break;
    case KycFormNotice::Style::failure:
      spec.background = t.colors().error;
      spec.textColor = t.colors().onError;
      break;
    case KycFormNotice::Style::warning:
      spec.background = t.design().warning;
      spec.textColor = QColor(Qt::white);
      break;
  }
  SnackBarHost::of(this)->show(std::move(spec));
}

// Focus is cleared before form_->submit() is called, because a QCoro task starts running at the
// call, not at a later await. Focus outside this page is left alone.
void KycLevelApplicationPage::submit() {
  // Typing ends with the submission: the field in focus lets go.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
  runDetached(form_->submit());
}

void KycLevelApplicationPage::applyPadding() {
  outer_->setContentsMargins(AppBreakpoints::pagePadding(this));
}

void KycLevelApplicationPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without this, a window enlarged during a submission would leave a strip of the page uncovered
  // and clickable.
  overlay_->setGeometry(rect());
  applyPadding();
}

// A page can be shown many times, so the flag keeps the connection to one. It is set just when a
// stack is found; otherwise the next show tries again.
void KycLevelApplicationPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Popped pages linger until their deletion: the form closes as the page leaves its stack.
  if (!watchingStack_) {
    if (PageStack* stack = PageStack::of(this)) {
      watchingStack_ = true;
      connect(stack, &PageStack::pagesChanged, this, [this, stack] {
        // A negative index means the page is no longer in the stack. Pages pushed above it leave
        // its index valid, so the form stays open beneath them.
        if (stack->indexOf(this) < 0) form_->close();
      });
    }
  }
  applyPadding();
  render();
}

}  // namespace qv
