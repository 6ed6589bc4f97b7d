/*
 * Shows the two-factor setup wizard as four pages on one horizontal strip: choose a method, set it
 * up, verify the code, done. Input goes one way, from taps, the phone field and the code boxes
 * into the model. The model answers with signals: changed repaints the widgets through render,
 * stepChanged slides the strip, and errorRaised shows a snack bar. The constructor must build all
 * the pages before it renders, because render writes to widgets from each of the first three. The
 * secret is cleared from the model both on close and on destruction.
 */
#include "features/profile/presentation/pages/two_factor_setup_page.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <functional>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/profile/presentation/models/two_factor_setup_model.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/profile/presentation/utils/two_factor_texts.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"

namespace qv {

namespace {

// `method` is the key handed to the model's selectMethod and compared with its method() in render;
// the other three fields are only displayed.
struct TwoFactorMethodCardText {
  QString method;
  QString icon;
  QString title;
  QString text;
};

// The cards are built once and live for the whole run, so references into the array stay valid.
// Their order is the order of methodCards_: render pairs the two by index.
const std::array<TwoFactorMethodCardText, 3>& twoFactorMethodCards() {
  static const std::array<TwoFactorMethodCardText, 3> cards{{
      {"APP", "smartphone", "Authenticator App", "Use Google Authenticator, Authy, or similar app"},
      {"SMS", "sms", "SMS Messages", "Receive codes via text message"},
      {"EMAIL", "mail", "Email", "Receive codes via email"},
  }};
  return cards;
}

// Four segments; the first `filled` in the primary colour, the rest in the border colour.
class TwoFactorStepIndicator : public QWidget {
 public:
  explicit TwoFactorStepIndicator(int filled) : filled_(filled) { setFixedHeight(4); }

 protected:
  // Both colours are looked up on each paint, so a repaint after a theme change needs no stored
  // state.
  void paintEvent(QPaintEvent*) override {
    GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int gap = 8;
    // The gaps are taken off first and the rest is shared equally. At a width of 344 the three
    // gaps use 24, each segment is 80 wide, and they start at 0, 88, 176 and 264, so the last one
    // ends exactly at 344.
    const qreal w = (width() - gap * (TwoFactorSetupModel::kStepCount - 1)) / qreal(TwoFactorSetupModel::kStepCount);
    for (int i = 0; i < TwoFactorSetupModel::kStepCount; ++i) {
      p.setBrush(i < filled_ ? t.colors().primary : t.borderColor());
      p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 2, 2);
    }
  }

 private:
  int filled_;
};

// One box of the code. Wherever a click put the cursor, Backspace clears the
// box (and, in an empty box, steps back to the one before) and a character
// typed replaces the one the box holds.
class TwoFactorCodeBox : public QLineEdit {
 public:
  // The two callbacks report key presses that leave the text unchanged, and so emit no
  // textChanged: Backspace in an empty box and the same character typed again. Real changes reach
  // the page through textChanged.
  TwoFactorCodeBox(std::function<void()> backFromEmpty, std::function<void()> retyped)
      : backFromEmpty_(std::move(backFromEmpty)), retyped_(std::move(retyped)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Key presses with Ctrl, Alt or Meta go on to QLineEdit, which keeps shortcuts such as paste
    // working. Shift is left out of the mask, so a shifted character still counts as typing.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && event->key() == Qt::Key_Backspace) {
      if (text().isEmpty()) {
        backFromEmpty_();
      } else {
        // Clearing emits textChanged, and that is how the model learns that the box is now empty.
        clear();
      }
      return;
    }
    const QString typed = event->text();
    // Arrow keys carry no text and Enter carries a control character, so both fall through to
    // QLineEdit.
    if (plain && !typed.isEmpty() && typed.at(0).isPrint()) {
      const QString entry = typed.left(1);
      // QLineEdit emits textChanged only when the text differs. Without this branch, typing 5 over
      // a 5 would leave the focus where it is.
      if (entry == text()) {
        retyped_();  // the same character again still counts as typed
      } else {
        // setText emits textChanged but not textEdited, so the page has to listen to textChanged
        // to see typed characters.
        setText(entry);
      }
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

 private:
  std::function<void()> backFromEmpty_;
  std::function<void()> retyped_;
};

// Returns the label it was given, so a label can be created, centred and added to a layout in one
// expression.
ThemedLabel* twoFactorCentred(ThemedLabel* label) {
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// model_ is created from the member bloc_, since the parameter has already been moved from.
// Members are initialised in declaration order, so bloc_ has to stay declared before model_.
TwoFactorSetupPage::TwoFactorSetupPage(std::shared_ptr<TwoFactorSetupBloc> bloc, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), model_(new TwoFactorSetupModel(bloc_, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar_ = profilePageAppBar(QStringLiteral("2FA Setup")));
  // The viewport gets no layout: placeSteps positions the strip inside it by hand, and the
  // viewport clips the pages lying beyond its edges.
  column->addWidget(viewport_ = new QWidget, 1);
  // The steps sit side by side on a strip that only the wizard slides.
  strip_ = new QWidget(viewport_);
  // A page's position here is its step number: slideTo uses the number as the strip's target
  // offset, so the order must match the model's steps. The builders connect widgets to model_,
  // which therefore has to exist already.
  steps_ = {stepPage(0, buildMethodStep()), stepPage(1, buildSetUpStep()), stepPage(2, buildVerifyStep()),
            stepPage(3, buildDoneStep())};

  slide_ = new QVariantAnimation(this);
  slide_->setDuration(kStepAnimationMs);
  slide_->setEasingCurve(QEasingCurve::InOutCubic);
  // offset_ counts in pages, not pixels: 0.5 is halfway between the first and second page. This
  // lets a resize during a slide keep the same relative position.
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    offset_ = v.toDouble();
    placeSteps();
  });

  // Leaving drops the secret shown on the page.
  appBar_->setOnLeading([this] { close(); });
  connect(model_, &TwoFactorSetupModel::changed, this, &TwoFactorSetupPage::render);
  connect(model_, &TwoFactorSetupModel::stepChanged, this, &TwoFactorSetupPage::slideTo);
  connect(model_, &TwoFactorSetupModel::errorRaised, this, &TwoFactorSetupPage::showError);
  // Some colours are set by hand in render, such as the card tint, the copy icon and the secret's
  // text, so a theme change has to run it again.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &TwoFactorSetupPage::render);
  // Signals sent before the connections above were not heard, so the first state is pulled
  // explicitly. It also hides the sections that do not apply yet.
  render();
}

TwoFactorSetupPage::~TwoFactorSetupPage() {
  // Covers a page destroyed without going through close. The model is a child object, deleted
  // later by the base class destructor, so it can still be used here.
  model_->clearSecret();
  // Requests still running are not awaited; the holder goes once they end.
  bloc_->close();
}

bool TwoFactorSetupPage::isSliding() const {
  return slide_->state() == QAbstractAnimation::Running;
}

// Wraps a step's body with its progress bar in a scroll area of its own. The step counts from 0
// and the bar from 1, so step 0 already fills one segment. The scroll area joins no layout;
// placeSteps gives it its geometry.
QWidget* TwoFactorSetupPage::stepPage(int step, QWidget* body) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(AppBreakpoints::pagePadding(this));
  column->setSpacing(16);
  column->addWidget(new TwoFactorStepIndicator(step + 1));
  column->addSpacing(8);
  column->addWidget(body);
  // Takes up the spare height, so a short step stays at the top of the page.
  column->addStretch(1);
  stepColumns_.append(content);
  QWidget* scroll = profileScrollArea(content);
  scroll->setParent(strip_);
  return scroll;
}

QWidget* TwoFactorSetupPage::buildMethodStep() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(QStringLiteral("Choose Your Method"), &GlobalThemeExtensions::h5));
  auto* line = new ThemedLabel(QStringLiteral("Select how you want to receive your verification codes"));
  line->setWordWrap(true);
  column->addWidget(line);
  column->addSpacing(8);
  // Card i shows entry i of twoFactorMethodCards, and render relies on that same pairing when it
  // marks the selected one.
  for (std::size_t i = 0; i < methodCards_.size(); ++i) {
    const TwoFactorMethodCardText& text = twoFactorMethodCards()[i];
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* disc = new IconDisc(text.icon, 44, [](const GlobalThemeExtensions& t) { return t.colors().primary; });
    // render finds the disc by this name, and the check mark by its own below, instead of keeping
    // a field for each.
    disc->setObjectName(QStringLiteral("disc"));
    row->addWidget(disc);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(text.title, &GlobalThemeExtensions::labelL));
    auto* detail = new ThemedLabel(text.text, &GlobalThemeExtensions::bodyM);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* check = new QvIconView(QStringLiteral("check_circle"), 22,
                                 [](const GlobalThemeExtensions& t) { return t.colors().primary; });
    check->setObjectName(QStringLiteral("check"));
    row->addWidget(check);
    auto* card = new InkSurface;
    card->setRadius(12);
    card->setPadding(QMargins(16, 14, 16, 14));
    card->setContent(content);
    card->setAccessibleName(text.title);
    const QString method = text.method;
    // The tap only tells the model; the card's look changes when render next runs.
    card->setOnTap([this, method] { model_->selectMethod(method); });
    methodCards_[i] = card;
    column->addWidget(card);
  }

  phoneGroup_ = new QWidget;
  auto* phoneColumn = new QVBoxLayout(phoneGroup_);
  phoneColumn->setContentsMargins(0, 8, 0, 0);
  phoneColumn->setSpacing(8);
  phoneColumn->addWidget(new ThemedLabel(QStringLiteral("Phone Number"), &GlobalThemeExtensions::labelL));
  phone_ = new QLineEdit;
  phone_->setPlaceholderText(QStringLiteral("+1234567890"));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneColumn->addWidget(phone_);
  column->addWidget(phoneGroup_);
  // Text flows only from the field to the model. render never writes the number back, so the
  // cursor is not disturbed while typing.
  connect(phone_, &QLineEdit::textChanged, model_, &TwoFactorSetupModel::setPhoneNumber);

  column->addSpacing(12);
  column->addWidget(continue_ = new BusyButton(QStringLiteral("Continue")));
  // The click does not move the wizard itself: the strip slides only when the model emits
  // stepChanged.
  connect(continue_, &QPushButton::clicked, model_, &TwoFactorSetupModel::generateSecret);
  return body;
}

// Builds the QR code, the manual key and the "Code Sent" panel together, whatever the method. The
// choice may still change after construction, so render decides which of them are visible.
QWidget* TwoFactorSetupPage::buildSetUpStep() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(setUpTitle_ = new ThemedLabel({}, &GlobalThemeExtensions::h5));
  column->addWidget(instructions_ = new ThemedLabel);
  instructions_->setWordWrap(true);

  qrSection_ = new QWidget;
  auto* qrColumn = new QVBoxLayout(qrSection_);
  qrColumn->setContentsMargins(0, 8, 0, 0);
  qrColumn->setSpacing(10);
  qrColumn->addWidget(
      twoFactorCentred(new ThemedLabel(QStringLiteral("Scan QR Code"), &GlobalThemeExtensions::labelL)));
  auto* qrPanel = new InkSurface;
  qrPanel->setRadius(12);
  qrPanel->setBorderWidth(0);
  // Stays white in every theme, because QR readers expect dark modules on a light ground.
  qrPanel->setFillColor(QColor(Qt::white));
  qrPanel->setPadding(QMargins(16, 16, 16, 16));
  qrPanel->setContent(qrImage_ = new QLabel);
  qrImage_->setAlignment(Qt::AlignCenter);
  qrColumn->addWidget(qrPanel, 0, Qt::AlignHCenter);
  column->addWidget(qrSection_);

  secretSection_ = new QWidget;
  auto* secretColumn = new QVBoxLayout(secretSection_);
  secretColumn->setContentsMargins(0, 8, 0, 0);
  secretColumn->setSpacing(8);
  secretColumn->addWidget(
      twoFactorCentred(new ThemedLabel(QStringLiteral("Manual Entry"), &GlobalThemeExtensions::labelL)));
  secretColumn->addWidget(twoFactorCentred(
      new ThemedLabel(QStringLiteral("If you can't scan the QR code, enter this secret key manually:"))));
  auto* secretBody = new QWidget;
  auto* secretRow = new QVBoxLayout(secretBody);
  secretRow->setContentsMargins(0, 0, 0, 0);
  secretRow->setSpacing(6);
  secretText_ = new QLabel;
  // QLabel otherwise guesses the format and could read the text as markup; a key must appear
  // exactly as it is.
  secretText_->setTextFormat(Qt::PlainText);
  secretText_->setAlignment(Qt::AlignCenter);
  secretText_->setWordWrap(true);
  // A fixed-width font makes a key easier to compare and copy by hand, character by character.
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(16);
  secretText_->setFont(mono);
  secretRow->addWidget(secretText_);
  copy_ = new QPushButton(QStringLiteral("Copy Secret"));
  copy_->setProperty("variant", QStringLiteral("text"));
  secretRow->addWidget(copy_, 0, Qt::AlignHCenter);
  auto* secretPanel = new InkSurface;
  secretPanel->setRadius(12);
  secretPanel->setPadding(QMargins(16, 14, 16, 10));
  secretPanel->setContent(secretBody);
  secretColumn->addWidget(secretPanel);
  column->addWidget(secretSection_);
  connect(copy_, &QPushButton::clicked, this, &TwoFactorSetupPage::copySecret);

  auto* sentBody = new QWidget;
  auto* sentColumn = new QVBoxLayout(sentBody);
  sentColumn->setContentsMargins(0, 0, 0, 0);
  sentColumn->setSpacing(6);
  sentColumn->addWidget(codeSentIcon_ = new IconDisc(QStringLiteral("sms"), 44,
                                                     [](const GlobalThemeExtensions& t) { return t.colors().primary; }),
                        0, Qt::AlignHCenter);
  sentColumn->addWidget(twoFactorCentred(new ThemedLabel(QStringLiteral("Code Sent"), &GlobalThemeExtensions::labelL)));
  sentColumn->addWidget(codeSentText_ = twoFactorCentred(new ThemedLabel));
  auto* sentPanel = new InkSurface;
  sentPanel->setRadius(12);
  sentPanel->setPadding(QMargins(16, 16, 16, 16));
  sentPanel->setContent(sentBody);
  codeSent_ = sentPanel;
  column->addWidget(codeSent_);

  column->addSpacing(12);
  column->addWidget(setUp_ = new QPushButton(QStringLiteral("I've Set It Up")));
  connect(setUp_, &QPushButton::clicked, model_, &TwoFactorSetupModel::confirmSetUp);
  return body;
}

QWidget* TwoFactorSetupPage::buildVerifyStep() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(QStringLiteral("Verify Your Setup"), &GlobalThemeExtensions::h5));
  column->addWidget(verifyLine_ = new ThemedLabel);
  verifyLine_->setWordWrap(true);
  column->addSpacing(8);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(8);
  boxes->addStretch(1);
  // No value means the focus stays where it is. The lambda is copied into each handler, so it
  // outlives this method, and it runs only on input, when codeBoxes_ has been filled.
  const auto focusBox = [this](std::optional<int> box) {
    if (box) codeBoxes_[std::size_t(*box)]->setFocus();
  };
  for (int i = 0; i < TwoFactorSetupModel::kCodeLength; ++i) {
    // The index is captured by value because the loop variable is gone by the time a key is
    // pressed. On a retyped character the second callback reads the model's copy, as no new text
    // arrives with it.
    auto* box = new TwoFactorCodeBox(
        [focusBox, i] { focusBox(TwoFactorSetupModel::focusAfterBackspaceInEmptyBox(i)); },
        [this, focusBox, i] { focusBox(TwoFactorSetupModel::focusAfterCodeChange(i, model_->code(i))); });
    box->setObjectName(QStringLiteral("code%1").arg(i));
    box->setMaxLength(1);  // a longer entry is cut to one character
    box->setAlignment(Qt::AlignCenter);
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setFixedSize(48, 56);
    // Padding is zero in both states, so the digit does not shift when the box gains the focus.
    box->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 0px; font-size: 20px; } QLineEdit:focus { padding: 0px; }"));
    // The model is updated before the focus moves. Typing 7 into box 2, which holds 3, runs
    // setText("7"), then setCode(2, "7"), and then asks focusAfterCodeChange(2, "7") where to go
    // next.
    connect(box, &QLineEdit::textChanged, this, [this, focusBox, i](const QString& text) {
      model_->setCode(i, text);
      focusBox(TwoFactorSetupModel::focusAfterCodeChange(i, text));
    });
    codeBoxes_[std::size_t(i)] = box;
    boxes->addWidget(box);
    boxes->addStretch(1);
  }
  column->addLayout(boxes);
  column->addSpacing(12);
  column->addWidget(verify_ = new BusyButton(QStringLiteral("Verify & Enable")));
  // No code is passed along: the model already holds each character from setCode. The page does
  // not check here that all the boxes are filled.
  connect(verify_, &QPushButton::clicked, model_, &TwoFactorSetupModel::verifyCode);
  return body;
}

// Nothing on this page depends on the model's state, so render does not touch it.
QWidget* TwoFactorSetupPage::buildDoneStep() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 24, 0, 0);
  column->setSpacing(12);
  column->addWidget(new QvIconView(QStringLiteral("check_circle"), 88,
                                   [](const GlobalThemeExtensions& t) { return t.priceUpColor(); }),
                    0, Qt::AlignHCenter);
  column->addWidget(twoFactorCentred(
      new ThemedLabel(QStringLiteral("Two-Factor Authentication Enabled!"), &GlobalThemeExtensions::h5)));
  column->addWidget(twoFactorCentred(new ThemedLabel(QStringLiteral("Your account is now more secure with 2FA"))));
  // No save step exists, so no recovery codes ever arrive to be shown here.
  column->addSpacing(16);
  column->addWidget(complete_ = new QPushButton(QStringLiteral("Complete Setup")));
  connect(complete_, &QPushButton::clicked, this, &TwoFactorSetupPage::close);
  return body;
}

// This getter and the two after it read the labels themselves, so they return what render last
// displayed.
QString TwoFactorSetupPage::setUpTitle() const {
  return setUpTitle_->text();
}
QString TwoFactorSetupPage::setUpInstructions() const {
  return instructions_->text();
}
QString TwoFactorSetupPage::verifyLine() const {
  return verifyLine_->text();
}

// Copies the model's whole state into the widgets and can be repeated at any time. It leaves the
// phone field and the code boxes alone, because their text feeds the model and writing it back
// would trigger their handlers again.
void TwoFactorSetupPage::render() {
  const TwoFactorSetupModel& m = *model_;
  GlobalThemeExtensions t(this);
  for (std::size_t i = 0; i < methodCards_.size(); ++i) {
    InkSurface* card = methodCards_[i];
    const bool selected = m.method() == twoFactorMethodCards()[i].method;
    QColor tint = t.colors().primary;
    tint.setAlphaF(0.08f);
    // A card that is not selected is given no colour, which replaces the tint left from an earlier
    // selection.
    card->setFillColor(selected ? std::optional<QColor>(tint) : std::nullopt);
    card->setBorderColor(selected ? std::optional<QColor>(t.colors().primary) : std::nullopt);
    card->setBorderWidth(selected ? 2 : 1);
    // findChild returns null when no child has the name, so the names here and in buildMethodStep
    // must change together.
    card->findChild<IconDisc*>(QStringLiteral("disc"))->setFillAlpha(selected ? 1.0 : 0.1);
    card->findChild<QvIconView*>(QStringLiteral("check"))->setVisible(selected);
  }
  phoneGroup_->setVisible(m.showsPhoneInput());
  continue_->setEnabled(m.canContinue());
  continue_->setBusy(m.isGenerating());

  // The cards above are compared with method() as it stands, while the texts from here on need a
  // method to word, so they use methodOrDefault().
  const QString method = m.methodOrDefault();
  setUpTitle_->setText(QStringLiteral("Setup ") + twoFactorMethodDisplayName(method));
  instructions_->setText(twoFactorSetupInstructions(method));
  qrSection_->setVisible(m.showsQrSetup() && !m.qrText()->isEmpty());
  qrImage_->setVisible(!m.qrImage().isNull());
  // Fast scaling repeats pixels instead of blending them, which keeps the module edges sharp: a 50
  // by 50 image becomes 200 by 200, each pixel a 4 by 4 block. A null image replaces an earlier
  // code with an empty pixmap.
  qrImage_->setPixmap(m.qrImage().isNull() ? QPixmap()
                                           : QPixmap::fromImage(m.qrImage().scaled(200, 200, Qt::KeepAspectRatio,
                                                                                   Qt::FastTransformation)));
  secretSection_->setVisible(m.showsQrSetup() && !m.secret().isEmpty());
  // Written even when empty, so after the secret is cleared the next render also removes it from
  // the hidden label.
  secretText_->setText(m.secret());
  // This is a plain QLabel, not a ThemedLabel, so its text colour has to be set from the theme on
  // each render.
  QPalette secretPalette = secretText_->palette();
  secretPalette.setColor(QPalette::WindowText, t.textPrimary());
  secretText_->setPalette(secretPalette);
  copy_->setIcon(QvIcons::icon(QStringLiteral("copy"), t.colors().primary, 18));
  codeSent_->setVisible(m.showsCodeSent());
  // Every method other than SMS gets the e-mail icon and wording.
  const bool sms = method == QStringLiteral("SMS");
  codeSentIcon_->setIcon(sms ? QStringLiteral("sms") : QStringLiteral("mail"));
  codeSentText_->setText(sms ? QStringLiteral("We've sent a verification code to your phone number.")
                             : QStringLiteral("We've sent a verification code to your email address."));
  QColor panelTint = t.colors().primary;
  panelTint.setAlphaF(0.08f);
  // The cast holds because buildSetUpStep stores an InkSurface in codeSent_.
  static_cast<InkSurface*>(codeSent_)->setFillColor(panelTint);
  static_cast<InkSurface*>(codeSent_)->setBorderColor(t.colors().primary);

  verifyLine_->setText(QStringLiteral("Enter the 6-digit code from your ") +
                       twoFactorMethodDisplayName(method).toLower());
  const bool verifying = m.isVerifying();
  // Disabled while a check is running, so a second click cannot start another one.
  verify_->setEnabled(!verifying);
  verify_->setBusy(verifying);
}

// shownStep_ changes at once, so during the animation it already names the target. The slide
// starts from the current offset: if step 2 arrives while the strip is at 0.4 on its way to 1, it
// moves on from 0.4 to 2 without a jump.
void TwoFactorSetupPage::slideTo(int step) {
  shownStep_ = step;
  // Starting an animation that is already running has no effect, so it must be stopped first.
  slide_->stop();
  slide_->setStartValue(offset_);
  // Converted because QVariantAnimation interpolates only between values of the same type, and the
  // start value is a double.
  slide_->setEndValue(double(step));
  slide_->start();
  // The code is typed as soon as the step comes: its first box has the keyboard.
  if (step == TwoFactorSetupModel::verify) codeBoxes_[0]->setFocus(Qt::OtherFocusReason);
}

void TwoFactorSetupPage::placeSteps() {
  const int w = viewport_->width();
  const int h = viewport_->height();
  // With a viewport 400 wide and an offset of 1.5, the strip is 1600 wide and lies at x = -600.
  // The pages sit at 0, 400, 800 and 1200 on it, so the right half of the second and the left half
  // of the third are visible.
  strip_->setGeometry(int(-offset_ * w), 0, w * int(steps_.size()), h);
  for (std::size_t i = 0; i < steps_.size(); ++i) steps_[i]->setGeometry(int(i) * w, 0, w, h);
}

// The strip has no layout to follow the new size, so it is placed again here. The offset is
// unchanged, which keeps the current step in view.
void TwoFactorSetupPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSteps();
}

void TwoFactorSetupPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

// Only reports the message; the step and the entered values stay as they are.
void TwoFactorSetupPage::showError(const QString& message) {
  GlobalThemeExtensions t(this);
  SnackBarHost::of(this)->show(
      {.message = message, .icon = QStringLiteral("error_outline"), .iconColor = t.priceDownColor()});
}

void TwoFactorSetupPage::copySecret() {
  const QString& secret = model_->secret();
  // Without a secret the clipboard keeps its content and no confirmation appears.
  if (secret.isEmpty()) return;
  QGuiApplication::clipboard()->setText(secret);
  GlobalThemeExtensions t(this);
  SnackBarHost::of(this)->show({.message = QStringLiteral("Secret copied to clipboard"),
                                .durationMs = 2000,
                                .icon = QStringLiteral("check_circle"),
                                .iconColor = t.priceUpColor()});
}

// Shared by the app bar's leading button and "Complete Setup". The secret is cleared first because
// the page may not outlive its removal from the stack, so no member should be used after popFrom.
void TwoFactorSetupPage::close() {
  model_->clearSecret();
  PageStack::popFrom(this);
}

}  // namespace qv
