/*
 * Builds the withdrawal form once, in the constructor, and afterwards fills it from
 * ForexWithdrawModel. Edits and taps go to the model's setters and pick methods; its changed
 * signal runs render(), which copies texts, selections, the shown destination page and the button
 * state back to the widgets. Summary rows and payout rails are addressed by position, so the order
 * in which the constructor adds them has to match the indices in render(). The tracker is linked
 * both ways: the model receives its state, and the model's refresh request is passed on to it.
 */
#include "features/forex/presentation/pages/forex_withdraw_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/funding_controls.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"

namespace qv {

namespace {

// Marks the net payout value in render(); the other summary values keep their default colour.
const QColor kWithdrawAccent = QColor::fromRgba(Mt5Colors::kBuyBlue);

// Each label is both the visible caption and the key that summaryValue() looks a row up by.
const QString kWithdrawAccountLabel = QStringLiteral("Account:");
const QString kWithdrawableLabel = QStringLiteral("Withdrawable Balance:");
const QString kRemainingLabel = QStringLiteral("Remaining After Withdrawal:");
const QString kWithdrawAmountLabel = QStringLiteral("Withdrawal Amount:");
const QString kPlatformFeeLabel = QStringLiteral("Platform Fee:");
const QString kNetPayoutLabel = QStringLiteral("Net Payout:");
const QString kPayoutRailLabel = QStringLiteral("Payout Rail:");

// The switch has no default, so a compiler that checks enum switches can point out a rail without
// an icon. The return after it serves a value outside the listed cases.
QString withdrawRailIcon(WithdrawRail rail) {
  switch (rail) {
    case WithdrawRail::upi:
      return QStringLiteral("phone_transfer");
    case WithdrawRail::card:
      return QStringLiteral("credit_card");
    case WithdrawRail::crypto:
      return QStringLiteral("crypto_coin");
  }
  return QStringLiteral("circle_outlined");
}

TextStyle withdrawCaptionStyle(const GlobalThemeExtensions& t) {
  return AppFonts::inter(t.textSecondary(), 700, 11, 0.6);
}

}  // namespace

// services is not moved into the model because the tracker still needs it further down. account is
// moved, so everything after this line reads it through model_->account().
ForexWithdrawPage::ForexWithdrawPage(ForexTerminalServices services, ForexAccount account, QWidget* parent)
    : QWidget(parent), model_(new ForexWithdrawModel(services, std::move(account), this)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  appBar_ = new BackAppBar(ForexWithdrawModel::kTitle, fundingBarLook());
  appBar_->addAction(QStringLiteral("sync"), QStringLiteral("Refresh Status"), [this] { model_->refreshStatus(); });
  page->addWidget(appBar_);

  QVBoxLayout* body = addFundingScrollBody(page, kMaxContentWidth);
  // Appends to summaryRows_ wherever the body has got to, so the call order fixes the index: the
  // three calls here become rows 0 to 2 and the four under the payout summary rows 3 to 6. Net
  // Payout is the sixth call, hence at(5) in render().
  const auto summaryRow = [&](const QString& label) { summaryRows_.add(body, label); };
  summaryRow(kWithdrawAccountLabel);
  summaryRow(kWithdrawableLabel);
  summaryRow(kRemainingLabel);
  body->addSpacing(12);

  body->addWidget(
      new SectionBand(QStringLiteral("STEP 1 \u00B7 WITHDRAWAL AMOUNT (") + model_->account().currency + u')'));
  auto* amountBox = new QWidget;
  auto* amountColumn = new QVBoxLayout(amountBox);
  amountColumn->setContentsMargins(16, 14, 16, 14);
  amountColumn->setSpacing(12);
  auto* max = new FundingChip(QStringLiteral("MAX"));
  connect(max, &QAbstractButton::clicked, this, [this] { model_->pickMax(); });
  max_ = max;
  amountField_ = addFundingAmountRow(amountColumn, QStringLiteral("0.00"), QStringLiteral("Withdrawal amount"), max_);
  // textChanged also fires when render() calls setText, so the model hears its own text once more;
  // the comparison in render() keeps that from going round again.
  connect(amountField_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setAmountText(text); });
  auto* chipRow = new QHBoxLayout;
  chipRow->setSpacing(8);
  for (int quick : ForexWithdrawModel::kQuickAmounts) {
    auto* chip = new FundingAmountChip(quick);
    // quick is captured by value because the loop variable is gone by the time a chip is clicked.
    connect(chip, &QAbstractButton::clicked, this, [this, quick] { model_->pickQuickAmount(quick); });
    chips_.append(chip);
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  amountColumn->addLayout(chipRow);
  body->addWidget(amountBox);

  body->addWidget(new SectionBand(QStringLiteral("STEP 2 \u00B7 PAYOUT METHOD")));
  for (const WithdrawRailInfo& info : WithdrawRailInfo::all()) {
    // A divider goes before each row except the first, so three rails get two dividers.
    if (!rails_.isEmpty()) body->addWidget(new HairlineDivider(fundingDividerLook()));
    auto* row =
        new FundingRailRow({.icon = withdrawRailIcon(info.rail), .title = info.title, .subtitle = info.subtitle});
    // A copy for the tap handler, which then does not depend on info outliving the loop.
    const WithdrawRail rail = info.rail;
    row->setOnTap([this, rail] { model_->selectRail(rail); });
    rails_.append(row);
    body->addWidget(row);
  }

  body->addWidget(new SectionBand(QStringLiteral("STEP 3 \u00B7 DESTINATION DETAILS")));
  body->addWidget(buildDestinations());

  body->addWidget(new SectionBand(QStringLiteral("PAYOUT SUMMARY")));
  body->addSpacing(8);
  summaryRow(kWithdrawAmountLabel);
  summaryRow(kPlatformFeeLabel);
  summaryRow(kNetPayoutLabel);
  summaryRow(kPayoutRailLabel);
  body->addSpacing(16);

  // The last use of services, so it can be moved. The tracker takes its options from the model,
  // which therefore has to exist first.
  tracker_ = new Mt5LiveFundingTracker(std::move(services), model_->trackerOptions());
  model_->setTracker(tracker_->state());
  body->addWidget(tracker_);
  body->addStretch(1);

  // Added to the page layout and not to body, so the button stays below the scrolled content.
  submit_ = addFundingSubmitBar(page, QStringLiteral("north_east"), kMaxContentWidth);
  connect(submit_, &QAbstractButton::clicked, this, [this] { runDetached(model_->submit()); });

  // Connected once all widgets exist: the header gives the widget pointers no initial value, so
  // render() must not run before this point.
  connect(model_, &ForexWithdrawModel::changed, this, &ForexWithdrawPage::render);
  connect(model_, &ForexWithdrawModel::notice, this,
          [this](const FundingNotice& notice) { showFundingNotice(this, notice); });
  connect(model_, &ForexWithdrawModel::trackerRefreshRequested, this,
          [this] { runDetached(tracker_->state()->refresh()); });
  // Fills the form for the first time, without waiting for a change in the model.
  render();
}

ForexWithdrawPage::~ForexWithdrawPage() {
  // The destination fields let go of what was typed with the page.
  for (QLineEdit* field : {upi_, cardNumber_, cardholder_, wallet_}) {
    // Blocks textChanged, so clearing a field neither writes an empty text into the model nor
    // starts render() while the page is being destroyed.
    const QSignalBlocker quiet(field);
    field->clear();
  }
}

// Makes one page per rail and stores it in its member. render() picks the page by that pointer,
// not by its index in the stack.
QWidget* ForexWithdrawPage::buildDestinations() {
  destinations_ = new QStackedWidget;
  // Takes the member pointer by reference, so one call both sets the member and returns the layout
  // to fill.
  const auto box = [](QWidget*& into) {
    into = new QWidget;
    auto* column = new QVBoxLayout(into);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    return column;
  };

  QVBoxLayout* upi = box(upiBox_);
  upi_ = destinationField(upi, QStringLiteral("UPI ID"), QStringLiteral("yourname@okhdfcbank / name@upi"),
                          QStringLiteral("phone_transfer"), Qt::ImhEmailCharactersOnly);
  connect(upi_, &QLineEdit::textChanged, model_, &ForexWithdrawModel::setUpiId);
  upi->addStretch(1);

  QVBoxLayout* card = box(cardBox_);
  cardNumber_ = destinationField(card, QStringLiteral("Card Number"), QStringLiteral("4111 1111 1111 1111"),
                                 QStringLiteral("credit_card"), Qt::ImhDigitsOnly);
  cardholder_ = destinationField(card, QStringLiteral("Cardholder Name"), QStringLiteral("Exact name printed on card"),
                                 QStringLiteral("person_outline"), Qt::ImhNone);
  connect(cardNumber_, &QLineEdit::textChanged, model_, &ForexWithdrawModel::setCardNumber);
  connect(cardholder_, &QLineEdit::textChanged, model_, &ForexWithdrawModel::setCardholder);

  QVBoxLayout* crypto = box(cryptoBox_);
  wallet_ = destinationField(crypto, QStringLiteral("Destination Wallet Address"),
                             QStringLiteral("T\u2026 / 0x\u2026 / bc1\u2026"), QStringLiteral("wallet"), Qt::ImhNone);
  connect(wallet_, &QLineEdit::textChanged, model_, &ForexWithdrawModel::setWalletAddress);
  crypto->addWidget(new ThemedLabel(QStringLiteral("NETWORK CHAIN"), &withdrawCaptionStyle));
  auto* chains = new QHBoxLayout;
  chains->setSpacing(8);
  for (const QString& chain : ForexWithdrawModel::kChains) {
    auto* chip = new FundingChip(chain);
    connect(chip, &QAbstractButton::clicked, this, [this, chain] { model_->selectChain(chain); });
    chainChips_.append(chip);
    chains->addWidget(chip);
  }
  chains->addStretch(1);
  crypto->addLayout(chains);

  for (QWidget* page : {upiBox_, cardBox_, cryptoBox_}) {
    // A stacked widget leaves pages with an Ignored policy out of its size hint. The first page
    // added becomes the current one, so with UPI selected at the start render() finds nothing to
    // switch, and the policies have to be right already here.
    page->setSizePolicy(QSizePolicy::Preferred, page == upiBox_ ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    destinations_->addWidget(page);
  }
  return destinations_;
}

// Adds the caption and the field below it to the layout and returns the field, so that the caller
// can connect it. The label doubles as the accessible name, since the caption is a separate
// widget.
QLineEdit* ForexWithdrawPage::destinationField(QLayout* into, const QString& label, const QString& hint,
                                               const QString& icon, Qt::InputMethodHints hints) {
  into->addWidget(new ThemedLabel(label, &withdrawCaptionStyle));
  auto* field = new QLineEdit;
  field->setPlaceholderText(hint);
  field->setAccessibleName(label);
  field->setInputMethodHints(hints);
  // No minimum height of its own: one below the style's padding plus a line lets
  // a scrolling column squeeze the field until its text loses its descenders.
  field->addAction(QvIcons::icon(icon, GlobalThemeExtensions(this).textSecondary(), 18), QLineEdit::LeadingPosition);
  into->addWidget(field);
  return field;
}

QAbstractButton* ForexWithdrawPage::refreshStatusAction() const {
  // Found by its text, which has to stay equal to the one given to addAction() in the constructor.
  return appBar_->action(QStringLiteral("Refresh Status"));
}

QWidget* ForexWithdrawPage::shownDestination() const {
  return destinations_->currentWidget();
}

QString ForexWithdrawPage::summaryValue(const QString& label) const {
  return summaryRows_.valueOf(label);
}

// Rewrites the form from the model on each change, whichever part changed, so it has to be
// harmless to run repeatedly.
void ForexWithdrawPage::render() {
  const ForexWithdrawModel& m = *model_;
  appBar_->setSubtitle(m.appBarLine());
  summaryRows_.at(0)->setValue(m.account().accountId);
  summaryRows_.at(1)->setValue(m.withdrawableText());
  summaryRows_.at(2)->setValue(m.remainingText());
  summaryRows_.at(3)->setValue(m.amountRowText());
  // The fee is a fixed text, and the net payout row below shows the same text as the withdrawal
  // amount row.
  summaryRows_.at(4)->setValue(QStringLiteral("$0.00"));
  summaryRows_.at(5)->setValue(m.amountRowText(), kWithdrawAccent);
  summaryRows_.at(6)->setValue(m.railLabel());
  // Written only when different, because setText moves the cursor to the end. Typing in the middle
  // of the amount leaves both texts equal and the cursor where it was; MAX or a quick chip makes
  // them differ.
  if (amountField_->text() != m.amountText()) amountField_->setText(m.amountText());
  // The model may have cleared a destination (an accepted card payout); setText
  // also drops the field's undo history, so the old text cannot come back.
  const WithdrawDestinationTexts& typed = m.destination();
  for (auto [field, text] : {std::pair{cardNumber_, &typed.cardNumber}, std::pair{cardholder_, &typed.cardholder}}) {
    if (field->text() != *text) field->setText(*text);
  }
  max_->setVisible(m.showsMaxTag());
  for (FundingAmountChip* chip : chips_) chip->setSelected(m.isQuickAmountSelected(chip->amount()));
  // The row index is cast to the enum, so WithdrawRailInfo::all() has to list the rails in enum
  // order: row 1 is selected when the rail with value 1 is chosen.
  for (int i = 0; i < rails_.size(); ++i) rails_[i]->setSelected(WithdrawRail(i) == m.rail());
  // Only the shown rail's fields take room, so the summary follows them closely.
  QWidget* const boxes[] = {upiBox_, cardBox_, cryptoBox_};
  // The rail's enum value is the index into boxes, so the array has to follow the enum order too.
  QWidget* const shown = boxes[static_cast<int>(m.rail())];
  if (destinations_->currentWidget() != shown) {
    // The old page is set to Ignored and the new one to Preferred before the switch;
    // updateGeometry() then makes the surrounding layout ask for the new height.
    for (QWidget* box : boxes) {
      box->setSizePolicy(QSizePolicy::Preferred, box == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    destinations_->setCurrentWidget(shown);
    destinations_->updateGeometry();
  }
  // The chip's text is the chain name itself, so comparing texts is enough to find the selected
  // one.
  for (FundingChip* chip : chainChips_) chip->setSelected(chip->text() == m.destination().chain);
  submit_->setText(m.buttonText());
  submit_->setBusy(m.isBusy());
  // A disabled button emits no click, so a second submit() cannot be started from here while one
  // is running.
  submit_->setEnabled(!m.isBusy());
}

}  // namespace qv
