/*
 * Lets the user fund a trading account: pick an amount and a payment rail, submit, pay on a hosted
 * page and follow the status. A deposit model holds the state; the widgets report edits to it, and
 * its changed signal runs render, which writes the values back. On submit the model opens the
 * payment page through a callback this page supplies, and announces the outcome by signal, which
 * brings up a result dialog. That dialog either closes the page with true or refreshes the live
 * tracker at the bottom.
 */
#include "features/forex/presentation/pages/forex_deposit_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/payment_web_view_page.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"

namespace qv {

namespace {

// The shared trade and tracker colours under deposit names; rail badges and result dialogs both
// draw on them.
const QColor kDepositAccent = QColor::fromRgba(Mt5Colors::kBuyBlue);
const QColor kDepositRed = QColor::fromRgba(Mt5Colors::kSellRed);
const QColor kDepositGreen = QColor::fromRgba(FundingTrackerColors::kCompletedGreen);
const QColor kDepositAmber = QColor::fromRgba(FundingTrackerColors::kLiveAmber);

// The labels double as lookup keys, since summaryValue finds a row by its label, so each must stay
// distinct.
const QString kAccountLabel = QStringLiteral("Account:");
const QString kCurrentBalanceLabel = QStringLiteral("Current Balance:");
const QString kBalanceAfterLabel = QStringLiteral("Balance After Deposit:");
const QString kDepositAmountLabel = QStringLiteral("Deposit Amount:");
const QString kFeeLabel = QStringLiteral("Processing Fee:");
const QString kRailLabel = QStringLiteral("Payment Rail:");
const QString kTargetLabel = QStringLiteral("Target Account:");

// The switch has no default, so compilers that check enum switches can point out a newly added
// rail. The last return covers a value outside the listed ones.
QString railIconOf(DepositRail rail) {
  switch (rail) {
    case DepositRail::card:
      return QStringLiteral("credit_card");
    case DepositRail::upi:
      return QStringLiteral("phone_transfer");
    case DepositRail::crypto:
      return QStringLiteral("crypto_coin");
  }
  return QStringLiteral("circle_outlined");
}

// The "USD" tag after the amount field.
class CurrencyTag : public QWidget {
 public:
  CurrencyTag() { setFixedSize(46, 26); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Colours are read at each paint instead of being stored, so a repaint after a theme change
    // uses the new ones.
    const GlobalThemeExtensions t(this);
    p.setPen(QPen(t.borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel in on each side centres the 1 px pen on whole pixels: in the 46 px width the
    // outline runs from 0.5 to 45.5 and covers the pixel columns 0 and 45 sharply.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(AppFonts::inter(t.textSecondary(), 700, 11.5, 0.6).font());
    p.setPen(t.textSecondary());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("USD"));
  }
};

}  // namespace

// ---- Rails -----------------------------------------------------------------------

DepositRailRow::DepositRailRow(const DepositRailInfo& rail, QWidget* parent)
    : FundingRailRow({.icon = railIconOf(rail.rail),
                      .title = rail.title,
                      .subtitle = rail.subtitle,
                      .badge = rail.badge,
                      .badgeColor = rail.rail == DepositRail::crypto ? kDepositAmber : kDepositGreen},
                     parent),
      rail_(rail) {}

// ---- The page --------------------------------------------------------------------

QCoro::Task<bool> openForexDepositPage(QWidget* from, ForexTerminalServices services, ForexAccount account) {
  // Without a page stack around the caller nothing is opened, and the answer is the same false as
  // for no deposit.
  PageStack* stack = PageStack::of(from);
  if (!stack) co_return false;
  const std::optional<bool> done =
      co_await stack->pushForResult<bool>(new ForexDepositPage(std::move(services), std::move(account)));
  // Leaving without a result, as by going back, gives no value and so counts as false; true comes
  // from the result dialog's "Done".
  co_return done.value_or(false);
}

// The services are copied for the page and the parameter is then moved into the model, so
// services_ has to be initialised before model_. The rest builds the sections from top to bottom,
// wires the signals and renders once.
ForexDepositPage::ForexDepositPage(ForexTerminalServices services, ForexAccount account, QWidget* parent)
    : QWidget(parent),
      services_(services),
      model_(new ForexDepositModel(std::move(services), std::move(account), this)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  appBar_ = new BackAppBar(kTitle, fundingBarLook());
  appBar_->addAction(QStringLiteral("sync"), QStringLiteral("Refresh Status"), [this] { model_->refreshStatus(); });
  page->addWidget(appBar_);

  QVBoxLayout* body = addFundingScrollBody(page, kMaxContentWidth);
  // Rows are numbered in the order they are added, and render fills them by that number. Three are
  // added here and four under the order summary, so inserting one shifts the indexes after it.
  const auto summaryRow = [&](const QString& label) { summaryRows_.add(body, label); };
  summaryRow(kAccountLabel);
  summaryRow(kCurrentBalanceLabel);
  summaryRow(kBalanceAfterLabel);
  body->addSpacing(12);

  body->addWidget(new SectionBand(QStringLiteral("STEP 1 \u00B7 DEPOSIT AMOUNT (USD)")));
  auto* amountBox = new QWidget;
  auto* amountColumn = new QVBoxLayout(amountBox);
  amountColumn->setContentsMargins(16, 14, 16, 14);
  amountColumn->setSpacing(12);
  amountField_ =
      addFundingAmountRow(amountColumn, QStringLiteral("100.00"), QStringLiteral("Deposit amount"), new CurrencyTag);
  // Filled before the connect below, so the model's starting amount is not sent back to it as an
  // edit.
  amountField_->setText(model_->amountText());
  connect(amountField_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setAmountText(text); });
  chipRow_ = new QWidget;
  auto* chips = new QHBoxLayout(chipRow_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  // The stretch stays the last item and keeps the chips to the left; rebuildChips counts on it
  // being there.
  chips->addStretch(1);
  amountColumn->addWidget(chipRow_);
  body->addWidget(amountBox);

  body->addWidget(new SectionBand(QStringLiteral("STEP 2 \u00B7 SELECT PAYMENT METHOD")));
  for (const DepositRailInfo& info : DepositRailInfo::all()) {
    // rails_ is empty only for the first row, so dividers fall between rows and not above them:
    // three rails get two dividers.
    if (!rails_.isEmpty()) body->addWidget(new HairlineDivider(fundingDividerLook()));
    auto* row = new DepositRailRow(info);
    // Copied so that the tap handler holds no reference to the loop's entry.
    const DepositRail rail = info.rail;
    row->setOnTap([this, rail] { model_->selectRail(rail); });
    rails_.append(row);
    body->addWidget(row);
  }

  body->addWidget(new SectionBand(QStringLiteral("ORDER SUMMARY")));
  body->addSpacing(8);
  summaryRow(kDepositAmountLabel);
  summaryRow(kFeeLabel);
  summaryRow(kRailLabel);
  summaryRow(kTargetLabel);
  body->addSpacing(16);

  // Remembers the reference the tracker starts with, so the first render does not set the same
  // options again.
  trackedReference_ = model_->lastReference();
  tracker_ = new Mt5LiveFundingTracker(services_, model_->trackerOptions());
  // The model works with the tracker's state object and not the widget, so the tracker has to be
  // built first.
  model_->setTracker(tracker_->state());
  body->addWidget(tracker_);
  body->addStretch(1);

  submit_ = addFundingSubmitBar(page, QStringLiteral("lock"), kMaxContentWidth);
  // The coroutine runs detached because a click handler cannot wait; progress comes back through
  // changed, which render shows as the busy button.
  connect(submit_, &QAbstractButton::clicked, this, [this] { runDetached(model_->submit()); });

  // Lets the model open the payment page and await its result without knowing about widgets or the
  // page stack.
  model_->setPaymentOpener([this](PaymentPageOptions options) { return openPayment(std::move(options)); });
  connect(model_, &ForexDepositModel::changed, this, &ForexDepositPage::render);
  connect(model_, &ForexDepositModel::notice, this,
          [this](const FundingNotice& notice) { showFundingNotice(this, notice); });
  connect(model_, &ForexDepositModel::trackerRefreshRequested, this,
          [this] { runDetached(tracker_->state()->refresh()); });
  connect(model_, &ForexDepositModel::outcomeReady, this,
          [this](DepositOutcome outcome) { runDetached(showOutcome(outcome)); });
  // Comes last because render uses the tracker, the submit button and the seven summary rows
  // without checking them.
  render();
}

ForexDepositPage::~ForexDepositPage() {
  // A result dialog still open is dismissed along with the page whose deposit it speaks of.
  if (resultDialog_) resultDialog_->dismiss();
}

QAbstractButton* ForexDepositPage::refreshStatusAction() const {
  // The action is found by its text, which has to match the one given to addAction in the
  // constructor.
  return appBar_->action(QStringLiteral("Refresh Status"));
}

QString ForexDepositPage::summaryValue(const QString& label) const {
  return summaryRows_.valueOf(label);
}

// Copies the model's state into the widgets. It runs on each change, including those caused by
// typing, so the steps that would disturb the user or the tracker first check whether anything
// differs.
void ForexDepositPage::render() {
  const ForexDepositModel& m = *model_;
  appBar_->setSubtitle(m.appBarLine());
  // The indexes follow the constructor's order: 0 to 2 are the account, its balance and the
  // balance after, 3 to 6 the amount, fee, rail and target.
  summaryRows_.at(0)->setValue(m.account().accountId);
  summaryRows_.at(1)->setValue(m.currentBalanceText());
  summaryRows_.at(2)->setValue(m.balanceAfterText(), kDepositAccent);
  summaryRows_.at(3)->setValue(m.depositAmountText());
  summaryRows_.at(4)->setValue(QStringLiteral("$0.00 USD"));
  summaryRows_.at(5)->setValue(m.railInfo().label);
  summaryRows_.at(6)->setValue(m.account().accountId);
  // Writing the field moves its cursor to the end and emits textChanged, which calls the model
  // again. Comparing first leaves the cursor alone while typing and stops that round trip once
  // both texts agree.
  if (amountField_->text() != m.amountText()) amountField_->setText(m.amountText());
  // Goes before the selection loop, which would otherwise mark chips that are about to be
  // replaced.
  rebuildChips();
  for (DepositAmountChip* chip : chips_) chip->setSelected(m.isQuickAmountSelected(chip->amount()));
  for (DepositRailRow* row : rails_) row->setSelected(row->rail().rail == m.rail());
  submit_->setText(m.buttonText());
  submit_->setBusy(m.isBusy());
  // A busy button is also disabled, so a second tap cannot submit again while the first is under
  // way.
  submit_->setEnabled(!m.isBusy());
  // The tracker gets new options only when the deposit reference changes; other renders leave its
  // tracking undisturbed.
  if (m.lastReference() != trackedReference_) {
    trackedReference_ = m.lastReference();
    tracker_->setOptions(m.trackerOptions());
  }
}

// Replaces the chips only when the model's quick amounts differ from those shown, so ordinary
// renders keep the existing buttons.
void ForexDepositPage::rebuildChips() {
  if (shownChips_ == model_->quickAmounts()) return;
  shownChips_ = model_->quickAmounts();
  // Deleting a chip also takes it out of the layout, which leaves just the stretch. The list is
  // cleared at once because its pointers no longer point to anything.
  qDeleteAll(chips_);
  chips_.clear();
  auto* row = static_cast<QHBoxLayout*>(chipRow_->layout());
  for (double amount : shownChips_) {
    auto* chip = new FundingAmountChip(amount);
    connect(chip, &QAbstractButton::clicked, this, [this, amount] { model_->pickQuickAmount(amount); });
    // Inserts just before the stretch: with none placed the count is 1 and the chip goes to index
    // 0, with two placed the count is 3 and it goes to index 2. The amounts keep their order.
    row->insertWidget(row->count() - 1, chip);
    chips_.append(chip);
  }
}

// Opens the hosted payment page above this one and waits for its result. No value means there was
// no stack to open it on or the page closed without a result.
QCoro::Task<std::optional<PaymentResult>> ForexDepositPage::openPayment(PaymentPageOptions options) {
  PageStack* stack = PageStack::of(this);
  if (!stack) co_return std::nullopt;
  auto* page = new PaymentWebViewPage(services_.service, *services_.clock, std::move(options));
  co_return co_await stack->pushForResult<PaymentResult>(page);
}

// Picks the dialog's wording by outcome, waits for the answer and acts on it. Only the completed
// outcome can close the deposit page; the other two keep it open with the tracker in view.
QCoro::Task<void> ForexDepositPage::showOutcome(DepositOutcome outcome) {
  ConfirmOptions options;
  switch (outcome) {
    case DepositOutcome::completed:
      options = {.title = QStringLiteral("Deposit Completed"),
                 .message = QStringLiteral("Your trading account ") + model_->account().accountId +
                            QStringLiteral(" has been credited."),
                 .confirmLabel = QStringLiteral("Done"),
                 .cancelLabel = QStringLiteral("Check Status"),
                 .icon = QStringLiteral("check_circle"),
                 .iconColor = kDepositGreen,
                 .confirmColor = kDepositAccent};
      break;
    case DepositOutcome::trackedLive:
      options = {.title = QStringLiteral("Deposit Status Tracked Live"),
                 .message = QStringLiteral("If you completed the payment, the live status tracker below will "
                                           "automatically update your balance as soon as the gateway confirms it."),
                 .confirmLabel = QStringLiteral("Check Status"),
                 .cancelLabel = QString(),
                 .icon = QStringLiteral("info"),
                 .iconColor = kDepositAccent};
      break;
    case DepositOutcome::failed:
      options = {.title = QStringLiteral("Deposit Failed"),
                 .message = QStringLiteral("The payment could not be confirmed. Check live status below or try again."),
                 .confirmLabel = QStringLiteral("Check Status"),
                 .cancelLabel = QString(),
                 .icon = QStringLiteral("error_outline"),
                 .iconColor = kDepositRed};
      break;
  }
  // At most one result dialog is kept: a newer outcome takes the place of one not yet answered.
  if (resultDialog_) resultDialog_->dismiss();
  // The page may be destroyed while the dialog waits, so no member is touched after the wait until
  // this pointer has been checked.
  QPointer<ForexDepositPage> self(this);
  ConfirmDialog* dialog = ConfirmDialog::open(this, options);
  resultDialog_ = dialog;
  const std::optional<bool> answer = co_await dialog->result<bool>();
  if (!self) co_return;
  // A later outcome may have stored its own dialog during the wait; clearing without the
  // comparison would lose track of that one.
  if (resultDialog_ == dialog) resultDialog_ = nullptr;
  if (outcome == DepositOutcome::completed && answer.value_or(false)) {
    // "Done": the deposit page closes, telling its opener the payment went through.
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop(true);
    co_return;
  }
  // Reached by "Check Status", which answers false in the completed dialog and true in the others.
  // A dialog that closed without an answer leaves the tracker as it is.
  if (answer.has_value()) runDetached(tracker_->state()->refresh());
}

}  // namespace qv
