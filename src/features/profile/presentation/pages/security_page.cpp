/*
 * Shows the account's security standing and starts the actions that change it. The constructor
 * lays out fixed cards and rows once; render() then derives a SecurityOverview from the profile
 * service and the bloc's state and writes it into those widgets, so overview_ is the one source
 * for what is shown and for what a tap does. Taps start detached coroutines that open a dialog or
 * page, wait for it to close and then send an event to the shared ProfileBloc. The answer comes
 * back through the bloc's changed signal, which runs followDisable() and render() again. Since a
 * coroutine can outlive the page, it checks a QPointer before touching members after each wait.
 */
#include "features/profile/presentation/pages/security_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_breakpoints.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/theme_follow.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_card.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/widgets/password_reset_hand_over.h"
#include "features/profile/presentation/widgets/profile_alert_dialog.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"

namespace qv {

// The score gauge: a full ring in the border colour, the score's share of it in
// the score colour, the score and "/100" in the middle.
class SecurityScoreRing : public QWidget {
 public:
  // The size is fixed because paintEvent() places everything from the widget's own width and
  // height: a 9 pixel ring around two lines of text.
  SecurityScoreRing() { setFixedSize(110, 110); }
  // This overload hides QWidget::show() for callers holding a SecurityScoreRing pointer. It only
  // stores the values and schedules a repaint; visibility still follows the parent.
  void show(int score, QColor color) {
    score_ = score;
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 9;
    // A pen is centred on its path, so half the stroke would fall outside the widget without this
    // inset. At 110 pixels and a stroke of 9 the ring's rectangle starts at 4.5 and is 101 wide.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(t.borderColor(), stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(ring);
    // A zero score draws no arc, since the round caps could leave a dot at the top even for an arc
    // of no length.
    if (score_ > 0) {
      p.setPen(QPen(color_, stroke, Qt::SolidLine, Qt::RoundCap));
      // Qt counts arc angles in sixteenths of a degree, from three o'clock and counter-clockwise.
      // Starting at 90 * 16 puts the start at the top, and the minus sign makes the arc run
      // clockwise. A score of 75 gives a span of -4320, which is 270 degrees and ends at nine
      // o'clock. The clamp keeps a score above 100 from going round more than once.
      p.drawArc(ring, 90 * 16, -int(360 * 16 * qBound(0, score_, 100) / 100.0));
    }
    const TextStyle number = t.h4();
    p.setFont(number.font());
    p.setPen(number.color);
    // The two text areas meet 8 pixels below the middle, at y = 63 for a height of 110. The number
    // is aligned to the bottom of the upper one and "/100" to the top of the lower one, so they
    // stay together whatever the font sizes.
    const QRectF upper(0, 0, width(), height() / 2.0 + 8);
    p.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, QString::number(score_));
    const TextStyle small = t.bodyS();
    p.setFont(small.font());
    p.setPen(small.color);
    p.drawText(QRectF(0, height() / 2.0 + 8, width(), height() / 2.0 - 8), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("/100"));
  }

 private:
  // Until the first show() the score is 0, so the colour, still invalid then, is not used for an
  // arc.
  int score_ = 0;
  QColor color_;
};

namespace {

// Turns the overview's colour name into a colour of the given theme. Keeping the name and
// resolving it late lets style functions give the right shade after a theme change. An unknown or
// empty name falls back to the primary text colour.
QColor securityColorOf(const QString& name, const GlobalThemeExtensions& t) {
  if (name == QStringLiteral("green")) return t.priceUpColor();
  if (name == QStringLiteral("amber")) return t.warningColor();
  if (name == QStringLiteral("red")) return t.priceDownColor();
  return t.textPrimary();
}

// The line fills itself with its palette's Window colour, so it needs paintSecurityDivider() to
// get the theme's divider colour. recommendationDividers() finds these lines by the object name;
// keep the two in step.
QWidget* securityDivider() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setObjectName(QStringLiteral("divider"));
  line->setAutoFillBackground(true);
  return line;
}

// A palette holds a plain colour that does not follow the theme, which is why render() calls this
// for the recovery divider on every pass.
void paintSecurityDivider(QWidget* line) {
  QPalette p = line->palette();
  p.setColor(QPalette::Window, GlobalThemeExtensions(line).dividerColor());
  line->setPalette(p);
}

// A tappable row: icon, title, subtitle, optional trailing widget, forward arrow.
InkSurface* securityRow(const QString& icon, const QString& title, ThemedLabel* subtitle, QWidget* trailing = nullptr) {
  // Adding the subtitle and the trailing widget to this layout gives them to the row's widget
  // tree. Callers may keep their pointers to change the text later, as buildTwoFactorSection()
  // does, but must not delete them.
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  row->addWidget(new IconDisc(icon, 40, [](const GlobalThemeExtensions& t) { return t.colors().primary; }));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new ThemedLabel(title, &GlobalThemeExtensions::labelL));
  subtitle->setWordWrap(true);
  texts->addWidget(subtitle);
  // The texts take all the spare width, which pushes the trailing widget and the arrow to the
  // right edge and gives the wrapped subtitle room.
  row->addLayout(texts, 1);
  if (trailing) row->addWidget(trailing);
  row->addWidget(new QvIconView(QStringLiteral("chevron_right"), 20,
                                [](const GlobalThemeExtensions& t) { return t.textTertiary(); }));
  auto* surface = new InkSurface;
  // No border and a transparent fill let the surrounding card show through, so the surface adds
  // just the tap area, the rounding and the padding.
  surface->setBorderWidth(0);
  surface->setFillColor(QColor(Qt::transparent));
  surface->setRadius(12);
  surface->setPadding(QMargins(12, 12, 12, 12));
  surface->setContent(content);
  // The title is drawn by a child label, so the tappable surface needs the name itself for screen
  // readers.
  surface->setAccessibleName(title);
  return surface;
}

// A section: title, line, then a card holding `body`.
QWidget* securitySection(const QString& title, const QString& line, QWidget* body) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new ThemedLabel(title, &GlobalThemeExtensions::h6));
  auto* sub = new ThemedLabel(line);
  sub->setWordWrap(true);
  column->addWidget(sub);
  column->addSpacing(6);
  // The card's own padding is small because the bodies bring their own: 12 pixels in each
  // securityRow(), and 12 by 8 in the recommendations list.
  column->addWidget(new QvCard(body, QMargins(4, 4, 4, 4)));
  return section;
}

// The number comes as text, so the caller does the counting; changePassword() passes "1" to "5".
QWidget* securityStepItem(const QString& number, const QString& text) {
  auto* item = new QWidget;
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto* badge = new ThemedLabel(
      number, [](const GlobalThemeExtensions& t) { return AppFonts::labelSmall(t.warningColor()).withWeight(700); });
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(22, 22);
  // A radius of 11 is half the fixed size of 22, which makes the badge a circle. The lambda is
  // called on the spot, merely to build the warning colour at 15 % opacity before it is written
  // into the style sheet.
  badge->setStyleSheet(QStringLiteral("border-radius: 11px; background: %1;").arg(profileCssColor([&] {
    QColor c = GlobalThemeExtensions(badge).warningColor();
    c.setAlphaF(0.15f);
    return c;
  }())));
  row->addWidget(badge);
  auto* label = new ThemedLabel(text);
  label->setWordWrap(true);
  row->addWidget(label, 1);
  return item;
}

}  // namespace

// The dependencies are moved into deps_, so the body must read deps_ and not the parameter. The
// build methods have to run before the first render(), which writes through the pointers they set
// without checking them.
SecurityPage::SecurityPage(SecurityPageDependencies deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar_ = profilePageAppBar(QStringLiteral("Security")));

  auto* body = new QWidget;
  auto* content = new QVBoxLayout(body);
  const QMargins padding = AppBreakpoints::pagePadding(this);
  content->setContentsMargins(padding.left(), 8, padding.right(), padding.bottom() + 16);
  content->setSpacing(24);
  content->addWidget(buildHeader());
  content->addWidget(buildScoreCard());
  content->addWidget(buildTwoFactorSection());
  content->addWidget(buildPasswordSection());
  content->addWidget(buildRecommendationsSection());
  content->addStretch(1);
  column->addWidget(profileScrollArea(body), 1);

  // Using the page as context ends the connection when the page is destroyed, so the longer-lived
  // shared bloc cannot call into a dead page.
  connect(deps_.profileBloc.get(), &StateHolderBase::changed, this, [this] {
    followDisable();
    render();
  });
  // A rebuild of the page (opening it, a theme change) asks for the profile again.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, [this] {
    requestLoad();
    render();
  });
  // The load is requested after the signals are connected, so even an answer given at once reaches
  // the handler. The render() that follows fills the page from whatever the bloc holds now,
  // without waiting for the load.
  requestLoad();
  render();
}

// Passes false for an ordinary load; openTwoFactorSetup() passes true, because the two-factor
// state may just have changed on the server.
void SecurityPage::requestLoad() {
  deps_.profileBloc->add(ProfileLoadRequested{false});
}

QWidget* SecurityPage::buildHeader() {
  return profileHeaderCard(QStringLiteral("shield"), QStringLiteral("Account Security"),
                           QStringLiteral("Manage your account security settings and two-factor authentication"));
}

// Creates the ring, the band texts and the three breakdown lines without values. render() supplies
// scores, icons and colours through the pointers kept here.
QWidget* SecurityPage::buildScoreCard() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  heading->addWidget(
      new QvIconView(QStringLiteral("shield"), 22, [](const GlobalThemeExtensions& t) { return t.colors().primary; }));
  heading->addWidget(new ThemedLabel(QStringLiteral("Security Score"), &GlobalThemeExtensions::h6), 1);
  column->addLayout(heading);
  auto* row = new QHBoxLayout;
  row->setSpacing(20);
  row->addWidget(ring_ = new SecurityScoreRing, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  side->setSpacing(6);
  side->addWidget(band_ = new ThemedLabel);
  side->addWidget(bandLine_ = new ThemedLabel);
  bandLine_->setWordWrap(true);
  side->addSpacing(6);
  // The order matters: render() fills line i from overview_.breakdown[i], so these labels must
  // stand in the same order as the overview's entries.
  static const std::array<QString, 3> labels = {QStringLiteral("Two-Factor Authentication"),
                                                QStringLiteral("Email Verification"),
                                                QStringLiteral("Phone Verification")};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto* item = new QHBoxLayout;
    item->setSpacing(8);
    auto* mark = new IconDisc(
        QStringLiteral("check"), 20, [](const GlobalThemeExtensions& t) { return t.priceUpColor(); }, 0.15);
    item->addWidget(mark);
    item->addWidget(new ThemedLabel(labels[i], &GlobalThemeExtensions::bodyM), 1);
    auto* points = new ThemedLabel;
    item->addWidget(points);
    side->addLayout(item);
    // Just the mark and the points are remembered, since the label between them does not change.
    breakdown_[i] = {mark, points};
  }
  row->addLayout(side, 1);
  column->addLayout(row);
  return new QvCard(content);
}

QWidget* SecurityPage::buildTwoFactorSection() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Both labels start empty and are kept as members because their text depends on the two-factor
  // state, which render() writes.
  twoFactorSubtitle_ = new ThemedLabel;
  twoFactorChip_ = new ThemedLabel;
  twoFactorChip_->setAlignment(Qt::AlignCenter);
  twoFactorRow_ = securityRow(QStringLiteral("shield"), QStringLiteral("Two-Factor Authentication"), twoFactorSubtitle_,
                              twoFactorChip_);
  // The state is read when the tap happens, not when the row is built, so the same row opens the
  // setup while two-factor is off and asks to disable it while it is on.
  twoFactorRow_->setOnTap([this] {
    if (overview_.twoFactorEnabled) {
      runDetached(askDisableTwoFactor());
    } else {
      runDetached(openTwoFactorSetup());
    }
  });
  column->addWidget(twoFactorRow_);
  // The divider and the recovery row belong together: render() shows both when two-factor is
  // enabled and hides both otherwise, so no stray line remains under the first row.
  column->addWidget(recoveryDivider_ = securityDivider());
  recoveryRow_ = securityRow(QStringLiteral("backup"), QStringLiteral("Recovery Codes"),
                             new ThemedLabel(QStringLiteral("View or regenerate your backup recovery codes")));
  recoveryRow_->setOnTap([this] { showRecoveryCodes(); });
  column->addWidget(recoveryRow_);
  return securitySection(QStringLiteral("Two-Factor Authentication"),
                         QStringLiteral("Add an extra layer of security to your account"), body);
}

QWidget* SecurityPage::buildPasswordSection() {
  // This single row serves directly as the section's body, so it needs no container or divider.
  passwordRow_ = securityRow(QStringLiteral("lock_outline"), QStringLiteral("Change Password"),
                             new ThemedLabel(QStringLiteral("Update your account password")));
  passwordRow_->setOnTap([this] { runDetached(changePassword()); });
  return securitySection(QStringLiteral("Password & Login"), QStringLiteral("Manage your login credentials"),
                         passwordRow_);
}

QWidget* SecurityPage::buildRecommendationsSection() {
  // The column stays empty here. render() takes an empty column as the sign that the list has yet
  // to be built.
  recommendations_ = new QWidget;
  recommendationsColumn_ = new QVBoxLayout(recommendations_);
  recommendationsColumn_->setContentsMargins(12, 8, 12, 8);
  recommendationsColumn_->setSpacing(0);
  return securitySection(QStringLiteral("Security Recommendations"),
                         QStringLiteral("Follow these recommendations to improve your account security"),
                         recommendations_);
}

// Resolves the name against the present theme at each call, so render() hands the ring a fresh
// colour after a theme change.
QColor SecurityPage::scoreColor() const {
  return securityColorOf(overview_.colorName, GlobalThemeExtensions(this));
}

// Safe to repeat at any time after construction: it recomputes the whole overview and overwrites
// the widgets, rebuilding only the recommendations list, and that only when needed.
void SecurityPage::render() {
  const SecurityOverview next = SecurityOverview::of(*deps_.profileService, deps_.profileBloc->state());
  // The comparison must come before overview_ is replaced. The list is rebuilt just for new
  // content or an empty column, so an unrelated profile change leaves its rows and a focused
  // button alone.
  const bool recommendationsChanged =
      next.recommendations != overview_.recommendations || !recommendationsColumn_->count();
  overview_ = next;
  GlobalThemeExtensions t(this);
  // Copied so that the style function below can capture it by value. That function is kept by the
  // label and may run long after render() has returned.
  const QString colorName = overview_.colorName;
  ring_->show(overview_.score, scoreColor());
  band_->setText(overview_.band);
  band_->setStyleFn(
      [colorName](const GlobalThemeExtensions& t) { return t.h5().withColor(securityColorOf(colorName, t)); });
  bandLine_->setText(overview_.line);
  for (std::size_t i = 0; i < breakdown_.size(); ++i) {
    const bool met = overview_.breakdown[i].met;
    breakdown_[i].mark->setIcon(met ? QStringLiteral("check") : QStringLiteral("close"));
    breakdown_[i].mark->setColor(
        [met](const GlobalThemeExtensions& t) { return met ? t.priceUpColor() : t.priceDownColor(); });
    breakdown_[i].points->setText(overview_.breakdown[i].points);
    // Unmet points are muted rather than red; the cross beside them already carries the warning
    // colour.
    breakdown_[i].points->setStyleFn([met](const GlobalThemeExtensions& t) {
      return AppFonts::labelMedium(met ? t.priceUpColor() : t.textTertiary()).withWeight(600);
    });
  }

  const bool enabled = overview_.twoFactorEnabled;
  twoFactorSubtitle_->setText(overview_.twoFactorSubtitle);
  twoFactorChip_->setText(enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
  const QColor chip = enabled ? t.priceUpColor() : t.priceDownColor();
  QColor chipFill = chip;
  // The chip uses one colour twice, at full strength for the text and at 12 % opacity for the fill
  // behind it.
  chipFill.setAlphaF(0.12f);
  twoFactorChip_->setStyleFn([enabled](const GlobalThemeExtensions& t) {
    return AppFonts::labelSmall(enabled ? t.priceUpColor() : t.priceDownColor()).withWeight(600);
  });
  // The style sheet contains fixed colour values, so it is written again on every render; the
  // theme handler calls render() for this reason too.
  twoFactorChip_->setStyleSheet(QStringLiteral("border-radius: 10px; padding: 3px 10px; background: %1; color: %2;")
                                    .arg(profileCssColor(chipFill), profileCssColor(chip)));
  recoveryDivider_->setVisible(enabled);
  recoveryRow_->setVisible(enabled);
  paintSecurityDivider(recoveryDivider_);

  // This has to follow the assignment of overview_, because renderRecommendations() reads the new
  // list from there.
  if (recommendationsChanged) renderRecommendations();
}

void SecurityPage::renderRecommendations() {
  // takeAt() hands over the layout item but not the widget in it, so each is disposed of
  // separately. The widget is hidden at once and deleted later, which keeps a button alive should
  // its own click have led here.
  while (QLayoutItem* item = recommendationsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  using Kind = SecurityRecommendation::Kind;
  for (qsizetype i = 0; i < overview_.recommendations.size(); ++i) {
    const SecurityRecommendation& rec = overview_.recommendations[i];
    // Dividers stand only between entries: three recommendations give two dividers and five
    // widgets in the column.
    if (i > 0) {
      QWidget* divider = securityDivider();
      paintSecurityDivider(divider);
      recommendationsColumn_->addWidget(divider);
    }
    // The kind is copied for the lambdas below. They must not hold on to rec, which refers into
    // overview_ and goes stale when the next render() replaces it.
    const Kind kind = rec.kind;
    // Two-factor is marked as a warning and the all-met entry as good; the remaining kinds take
    // the primary colour. The icon disc and the button share this choice.
    const auto color = [kind](const GlobalThemeExtensions& t) {
      if (kind == Kind::twoFactor) return t.warningColor();
      if (kind == Kind::allMet) return t.priceUpColor();
      return t.colors().primary;
    };
    // Built once and shared by later calls. A kind added without an entry here would get an empty
    // icon name from value().
    static const QHash<int, QString> icons = {{int(Kind::twoFactor), QStringLiteral("shield")},
                                              {int(Kind::email), QStringLiteral("mail")},
                                              {int(Kind::phone), QStringLiteral("smartphone")},
                                              {int(Kind::allMet), QStringLiteral("check")}};
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("recommendation"));
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(14);
    row->addWidget(new IconDisc(icons.value(int(kind)), 40, color, 0.12));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ThemedLabel(rec.title, &GlobalThemeExtensions::labelL);
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* description = new ThemedLabel(rec.description);
    description->setWordWrap(true);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    // An empty button label means the recommendation is for reading only, and the row ends with
    // its texts.
    if (!rec.button.isEmpty()) {
      auto* button = new QPushButton(rec.button);
      button->setObjectName(QStringLiteral("recommendationButton"));
      button->setMinimumHeight(36);
      paintButtonColor(button, color(GlobalThemeExtensions(this)));
      // Each kind leads to its own action, and a kind not named here does nothing on a click. The
      // setup is a coroutine and needs runDetached(), while the two dialogs are plain calls.
      connect(button, &QPushButton::clicked, this, [this, kind] {
        if (kind == Kind::twoFactor) runDetached(openTwoFactorSetup());
        if (kind == Kind::email) showEmailVerificationInfo();
        if (kind == Kind::phone) showPhoneVerificationInfo();
      });
      row->addWidget(button);
    }
    recommendationsColumn_->addWidget(item);
  }
}

// Finds a button by its exact label, or returns null. Rows replaced by renderRecommendations()
// remain children until their deferred deletion, so the visibility test skips them. It is made
// relative to the container and therefore also works while the page itself is not on screen.
QPushButton* SecurityPage::recommendationButton(const QString& label) const {
  for (QPushButton* b : recommendations_->findChildren<QPushButton*>(QStringLiteral("recommendationButton")))
    if (b->text() == label && b->isVisibleTo(recommendations_)) return b;
  return nullptr;
}

// Counts through the layout rather than the child widgets, so dividers already taken out but not
// yet deleted are left out.
int SecurityPage::recommendationDividers() const {
  int count = 0;
  for (int i = 0; i < recommendationsColumn_->count(); ++i) {
    QWidget* w = recommendationsColumn_->itemAt(i)->widget();
    if (w && w->objectName() == QStringLiteral("divider")) ++count;
  }
  return count;
}

// Runs on every bloc change but acts only after the user has confirmed disabling. A state that is
// neither success nor error leaves the flag up, so the wait goes on through a loading state.
// Clearing the flag before the message keeps later changes from telling the outcome twice.
void SecurityPage::followDisable() {
  if (!awaitingDisable_) return;
  const ProfileState& state = deps_.profileBloc->state();
  GlobalThemeExtensions t(this);
  if (std::holds_alternative<ProfileUpdateSuccess>(state)) {
    awaitingDisable_ = false;
    SnackBarHost::of(this)->show(
        {.message = kDisabledMessage, .icon = QStringLiteral("info"), .iconColor = t.warningColor()});
  } else if (const auto* error = std::get_if<ProfileError>(&state)) {
    awaitingDisable_ = false;
    SnackBarHost::of(this)->show({.message = QStringLiteral("Error: ") + error->message,
                                  .icon = QStringLiteral("error_outline"),
                                  .iconColor = t.priceDownColor()});
  }
}

QCoro::Task<void> SecurityPage::openTwoFactorSetup() {
  // Without a page stack or a bloc factory nothing opens. Both are checked before the wizard is
  // created, so no ownerless page is left behind.
  PageStack* stack = PageStack::of(this);
  if (!stack || !deps_.twoFactorSetupBloc) co_return;
  QPointer<SecurityPage> self(this);
  // The coroutine holds its own reference to the bloc across the wait, while self becomes null if
  // the page is destroyed meanwhile.
  std::shared_ptr<ProfileBloc> profileBloc = deps_.profileBloc;
  auto* wizard = new TwoFactorSetupPage(deps_.twoFactorSetupBloc());
  co_await stack->pushForResult<bool>(wizard);
  // However the wizard closed, the server's two-factor state is fetched anew.
  if (self) profileBloc->add(ProfileLoadRequested{true});
}

QCoro::Task<void> SecurityPage::askDisableTwoFactor() {
  QPointer<SecurityPage> self(this);
  auto* dialog = ProfileAlertDialog::open(
      this, ProfileAlertDialog::titled(QStringLiteral("Disable Two-Factor Authentication")),
      ProfileAlertDialog::text(QStringLiteral("Are you sure you want to disable two-factor authentication? This will "
                                              "make your account less secure.")),
      {{QStringLiteral("Cancel")},
       {QStringLiteral("Disable"), {}, [](const GlobalThemeExtensions& t) { return t.priceDownColor(); }}});
  // The result is the pressed button's label. No result compares unequal to any text, so it counts
  // as a refusal just like "Cancel". The label compared below must stay identical to the one given
  // to the dialog.
  const std::optional<QString> pressed = co_await dialog->result<QString>();
  if (!self || pressed != QStringLiteral("Disable")) co_return;
  // The outcome is told once the server has answered (followDisable).
  awaitingDisable_ = true;
  // The request goes out after the flag is raised, so an answer that arrives at once is still
  // reported.
  deps_.profileBloc->add(ProfileTwoFactorToggleRequested{false});
}

// Takes no new password itself: it explains the steps, asks for consent and then passes the work
// to PasswordResetHandOver.
QCoro::Task<void> SecurityPage::changePassword() {
  QPointer<SecurityPage> self(this);
  auto* title = new QWidget;
  auto* titleRow = new QHBoxLayout(title);
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->setSpacing(10);
  titleRow->addWidget(
      new QvIconView(QStringLiteral("shield"), 24, [](const GlobalThemeExtensions& t) { return t.warningColor(); }));
  titleRow->addWidget(ProfileAlertDialog::titled(QStringLiteral("Change Password")), 1);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(
      ProfileAlertDialog::text(QStringLiteral("For maximum security, password changes require email verification.")));
  column->addWidget(new ThemedLabel(QStringLiteral("You will be:"), &GlobalThemeExtensions::labelL));
  static const std::array<QString, 5> steps = {
      QStringLiteral("Logged out from your account"), QStringLiteral("Redirected to the login page"),
      QStringLiteral("Asked to click \"Forgot Password\""), QStringLiteral("Receive a reset email"),
      QStringLiteral("Set your new password securely")};
  // The index starts at 0 and the badges at 1, hence i + 1.
  for (std::size_t i = 0; i < steps.size(); ++i) column->addWidget(securityStepItem(QString::number(i + 1), steps[i]));
  auto* note = new QWidget;
  auto* noteRow = new QHBoxLayout(note);
  noteRow->setContentsMargins(0, 0, 0, 0);
  noteRow->setSpacing(10);
  noteRow->addWidget(
      new QvIconView(QStringLiteral("info"), 20, [](const GlobalThemeExtensions& t) { return t.warningColor(); }), 0,
      Qt::AlignTop);
  auto* noteText = new ThemedLabel(
      QStringLiteral("This approach prevents unauthorized password changes and follows security best practices."),
      &GlobalThemeExtensions::bodyS);
  noteText->setWordWrap(true);
  noteRow->addWidget(noteText, 1);
  auto* noteBox = new InkSurface;
  // The box needs its own colours set through followTheme(): the warning colour at 10 % for the
  // fill and at 30 % for the border, both derived inside the callback from the theme in force.
  followTheme(noteBox, [noteBox] {
    const QColor warning = GlobalThemeExtensions(noteBox).warningColor();
    QColor tint = warning;
    tint.setAlphaF(0.1f);
    noteBox->setFillColor(tint);
    QColor edge = warning;
    edge.setAlphaF(0.3f);
    noteBox->setBorderColor(edge);
  });
  noteBox->setRadius(8);
  noteBox->setPadding(QMargins(12, 10, 12, 10));
  noteBox->setContent(note);
  column->addSpacing(4);
  column->addWidget(noteBox);

  auto* dialog = ProfileAlertDialog::open(
      this, title, body,
      {{QStringLiteral("Cancel")},
       {QStringLiteral("Log Out & Reset"), [](const GlobalThemeExtensions& t) { return t.warningColor(); }}});
  const std::optional<QString> pressed = co_await dialog->result<QString>();
  // self is tested first because deps_ belongs to the page and must not be read once the page is
  // gone. Without an AuthBloc the confirmed request ends here too.
  if (!self || pressed != QStringLiteral("Log Out & Reset") || !deps_.authBloc) co_return;
  // The hand-over receives the stack and the shared AuthBloc, not this page. If the page is no
  // longer in a stack, nothing starts.
  if (PageStack* stack = PageStack::of(this)) PasswordResetHandOver::start(stack, deps_.authBloc);
}

void SecurityPage::showRecoveryCodes() {
  SnackBarHost::of(this)->show(
      {.message = QStringLiteral("Recovery codes feature coming soon"), .icon = QStringLiteral("info")});
}

void SecurityPage::showEmailVerificationInfo() {
  // The dialog's result is not awaited, since "OK" is its single button and nothing follows from
  // it.
  ProfileAlertDialog::open(this, ProfileAlertDialog::titled(QStringLiteral("Email Verification")),
                           ProfileAlertDialog::text(QStringLiteral(
                               "Email verification helps secure your account and is required for password resets. "
                               "Please contact support to verify your email address.")),
                           {{QStringLiteral("OK")}});
}

void SecurityPage::showPhoneVerificationInfo() {
  ProfileAlertDialog::open(this, ProfileAlertDialog::titled(QStringLiteral("Phone Verification")),
                           ProfileAlertDialog::text(QStringLiteral(
                               "Phone verification provides an additional layer of security. Please contact support "
                               "to add and verify your phone number.")),
                           {{QStringLiteral("OK")}});
}

// A QWidget subclass with its own paintEvent() gets no background from a style sheet by itself, so
// the page fills it here. The colour is read at each paint, so a repaint is enough to pick up a
// new theme.
void SecurityPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv
