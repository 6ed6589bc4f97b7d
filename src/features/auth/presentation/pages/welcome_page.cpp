#include "features/auth/presentation/pages/welcome_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/widgets/page_stack.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/pages/register_page.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_palette.h"
#include "features/auth/presentation/widgets/fitted_image.h"

namespace qv {

namespace {

// The hero image centred on near-black, in a frame with rounded corners (all of
// them when wide, the bottom ones when narrow).
class WelcomeHero : public QWidget {
 public:
  explicit WelcomeHero(QWidget* parent)
      : QWidget(parent), image_(QStringLiteral(":/assets/images/onboarding/hero_coin.png"), this) {
    setObjectName(QStringLiteral("welcomeHero"));
  }
  void setAllCornersRounded(bool all) {
    allCorners_ = all;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal r = 28;
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), r, r);
    if (!allCorners_) frame.addRect(QRectF(0, 0, width(), height() - r));  // square top corners
    frame.setFillRule(Qt::WindingFill);
    painter.setClipPath(frame.simplified());
    painter.fillRect(rect(), AuthPalette::nearBlack());
    if (!image_.isNull()) {
      const QSizeF box = QSizeF(image_.storedSize()).scaled(QSizeF(size()) * 0.8, Qt::KeepAspectRatio);
      const QPixmap& image = image_.fitted(box, devicePixelRatioF());
      painter.drawPixmap(QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box), image,
                         QRectF(image.rect()));
    }
  }

 private:
  FittedImage image_;
  bool allCorners_ = true;
};

QPushButton* switchHalf(const QString& text, bool filled, QWidget* track) {
  auto* button = new QPushButton(text, track);
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setFont(AppFonts::inter(AuthPalette::text(), 600, 16).font());
  // 52 high here, or the application's 44 px buttons win and their corners, wider
  // than half the height, are drawn square.
  const QString half = QStringLiteral(
      "QPushButton { background: %1; color: %2; border: none; border-radius: 26px; min-height: 52px; "
      "max-height: 52px; padding: 0px 18px; }");
  button->setStyleSheet(filled ? half.arg(AuthPalette::navy().name(), QStringLiteral("#FFFFFF"))
                               : half.arg(QStringLiteral("transparent"), AuthPalette::text().name()));
  return button;
}

}  // namespace

WelcomePage::WelcomePage(QWidget* parent) : QWidget(parent) {
  AuthPalette::applyFrame(this);

  // Every widget is made under its final parent: one moved in once built is styled
  // again, with all it holds, under the application's style sheet.
  hero_ = new WelcomeHero(this);
  text_ = new QWidget(this);
  text_->setMaximumWidth(460);
  auto* column = new QVBoxLayout(text_);
  column->setContentsMargins(28, 24, 28, 28);
  column->setSpacing(6);
  column->addWidget(
      new AuthLabel(QStringLiteral("Welcome to"), AppFonts::inter(AuthPalette::text(), 700, 30, -0.5), text_));
  auto* name = new AuthLabel(AppConfig::appName(), AppFonts::inter(AuthPalette::accent(), 700, 30, -0.5), text_);
  name->setWordWrap(true);
  column->addWidget(name);
  column->addSpacing(8);
  auto* line = new AuthLabel(QStringLiteral("Trade global forex and indices with instant execution and live charts."),
                             AppFonts::bodyLarge(AuthPalette::grey()), text_);
  line->setWordWrap(true);
  column->addWidget(line);
  switchGap_ = new QWidget(text_);
  switchGap_->setFixedHeight(36);
  column->addWidget(switchGap_);
  switchStretch_ = new QWidget(text_);
  switchStretch_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  column->addWidget(switchStretch_);

  // The switch: a rounded light-grey track with two equal halves.
  auto* track = new QWidget(text_);
  track->setObjectName(QStringLiteral("welcomeSwitch"));
  track->setAttribute(Qt::WA_StyledBackground);
  track->setStyleSheet(
      QStringLiteral("#welcomeSwitch { background: %1; border-radius: 30px; }").arg(AuthPalette::trackGrey().name()));
  auto* halves = new QHBoxLayout(track);
  halves->setContentsMargins(4, 4, 4, 4);
  halves->setSpacing(4);
  halves->addWidget(signUp_ = switchHalf(QStringLiteral("Sign up"), true, track), 1);
  halves->addWidget(signIn_ = switchHalf(QStringLiteral("Sign in"), false, track), 1);
  column->addWidget(track);
  connect(signUp_, &QPushButton::clicked, this, &WelcomePage::signUpRequested);
  connect(signIn_, &QPushButton::clicked, this, &WelcomePage::signInRequested);

  applyLayout();
}

WelcomePage::WelcomePage(std::shared_ptr<AuthBloc> bloc, QWidget* parent) : WelcomePage(parent) {
  bloc_ = std::move(bloc);
  connect(this, &WelcomePage::signUpRequested, this, [this] { open(new RegisterPage(bloc_)); });
  connect(this, &WelcomePage::signInRequested, this, [this] { open(new LoginPage(bloc_)); });
}

void WelcomePage::open(QWidget* page) {
  if (PageStack* stack = PageStack::of(this)) {
    stack->push(page);
  } else {
    delete page;
  }
}

void WelcomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void WelcomePage::applyLayout() {
  const bool wide = width() >= kWideBreakpoint;
  if (layout() && wide == wide_) return;
  wide_ = wide;
  delete layout();
  static_cast<WelcomeHero*>(hero_)->setAllCornersRounded(wide_);
  switchGap_->setVisible(wide_);
  switchStretch_->setVisible(!wide_);
  if (wide_) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    row->addWidget(hero_, 11);
    // Centred by stretches, not by alignment: an aligned item is laid out at its
    // size hint's width but given the height its text needs at the pane's width,
    // which cuts the switch off whenever the pane is wider than the column.
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(text_, 1);
    centred->addStretch(0);
    auto* right = new QVBoxLayout;
    right->addStretch(1);
    right->addLayout(centred);
    right->addStretch(1);
    row->addLayout(right, 9);
  } else {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(hero_, 62);
    stack->addWidget(text_, 38);
  }
}

}  // namespace qv
