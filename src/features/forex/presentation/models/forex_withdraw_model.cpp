/*
 * Checks a withdrawal form and files it as one request, then settles the form by the outcome. Free
 * functions hold the rail table, turn the typed texts into a destination or a complaint, and pick
 * the payout method; the model joins them with the amount, balance and idempotency key it gets
 * from its base class. submit() validates and builds the request, and send() carries it out and
 * sorts the result into refused, unanswered or filed. The key ties repeated sends of an unchanged
 * form together, so edits to the rail or destination end it.
 */
#include "features/forex/presentation/models/forex_withdraw_model.h"

#include <QPointer>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exception_text.h"
#include "core/utils/money_text.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

// A card number shorter than this (blanks inside it count) is refused.
constexpr qsizetype kShortestCardNumber = 12;
// Absorbs the binary error of amounts such as 120.45 * 100 before rounding down.
constexpr double kCentRoundingSlack = 1e-6;

// Overwrites a text's characters before it is dropped, so a card number or an
// address does not linger in freed memory.
void blankText(QString& text) {
  text.fill(QChar(u' '));
  text.clear();
}

QString withdrawMoney(double amount, const QString& currency) {
  return moneyText(amount, {.symbol = QStringLiteral("$"), .code = currency});
}

}  // namespace

const std::array<WithdrawRailInfo, 3>& WithdrawRailInfo::all() {
  // The rows must stand in the order of the WithdrawRail enumerators, because of() uses the enum
  // value as the index: upi is 0, card 1, crypto 2. The table is built on the first call and lives
  // until the program ends, so references to its rows can be kept.
  static const std::array<WithdrawRailInfo, 3> rails = {{
      {WithdrawRail::upi,
       QStringLiteral("UPI Instant Payout"),
       QStringLiteral("Direct transfer to your linked UPI ID"),
       QStringLiteral("UPI Instant"),
       QStringLiteral("UPI"),
       {QStringLiteral("upi")}},
      {WithdrawRail::card,
       QStringLiteral("Bank Card Refund / Payout"),
       QStringLiteral("Visa, Mastercard, RuPay card transfer"),
       QStringLiteral("Bank Card"),
       QStringLiteral("CARD"),
       {QStringLiteral("card"), QStringLiteral("visa"), QStringLiteral("mastercard"), QStringLiteral("bank")}},
      {WithdrawRail::crypto,
       QStringLiteral("Cryptocurrency Wallet (USDT / BTC)"),
       QStringLiteral("On-chain payout via TRC20, ERC20, BEP20 or BTC"),
       QStringLiteral("Crypto"),
       QStringLiteral("CRYPTO"),
       {QStringLiteral("crypto"), QStringLiteral("usdt"), QStringLiteral("btc"), QStringLiteral("eth"),
        QStringLiteral("chain")}},
  }};
  return rails;
}

const WithdrawRailInfo& WithdrawRailInfo::of(WithdrawRail rail) {
  return all()[static_cast<size_t>(rail)];
}

std::variant<Json, QString> withdrawDestination(WithdrawRail rail, const WithdrawDestinationTexts& texts) {
  // The texts are trimmed first, so a field of blanks counts as missing, and the first missing
  // field decides the message. For a card the number is checked before the holder.
  switch (rail) {
    case WithdrawRail::crypto: {
      const QString address = texts.walletAddress.trimmed();
      if (address.isEmpty()) return QStringLiteral("Enter the destination wallet address");
      return Json{{"address", json::toStd(address)}, {"chain", json::toStd(texts.chain)}, {"method", "CRYPTO"}};
    }
    case WithdrawRail::card: {
      const QString number = texts.cardNumber.trimmed();
      if (number.size() < kShortestCardNumber) return QStringLiteral("Enter a valid card number");
      const QString holder = texts.cardholder.trimmed();
      if (holder.isEmpty()) return QStringLiteral("Enter the cardholder name");
      return Json{{"cardNumber", json::toStd(number)}, {"cardholder", json::toStd(holder)}, {"method", "CARD"}};
    }
    case WithdrawRail::upi: {
      const QString id = texts.upiId.trimmed();
      if (id.isEmpty()) return QStringLiteral("Enter your UPI ID");
      return Json{{"upiId", json::toStd(id)}, {"method", "UPI"}};
    }
  }
  // Reached only by a value outside the enum; every listed rail returns inside the switch.
  return QStringLiteral("Enter your UPI ID");
}

std::optional<QString> withdrawMethodIdForRail(const QList<Json>& methods, WithdrawRail rail) {
  if (methods.isEmpty()) return std::nullopt;
  const QStringList& keywords = WithdrawRailInfo::of(rail).keywords;
  for (const Json& method : methods) {
    // The keywords are lower case and match anywhere in the name, so "USDT Wallet" fits crypto
    // through "usdt". List order decides between several matches.
    const QString name = json::text(json::firstOf(method, {"title", "name"})).toLower();
    const bool matches =
        std::any_of(keywords.cbegin(), keywords.cend(), [&](const QString& k) { return name.contains(k); });
    if (!matches) continue;
    const QString id = json::text(json::find(method, "id"));
    // A matching method without an id is passed over and the search goes on to later methods.
    if (!id.isEmpty()) return id;
  }
  return std::nullopt;
}

QString withdrawMaxAmountText(double balance) {
  // Worked in cents: 0.29 * 100 is 28.999999999999996 in binary, which floor alone would make 28;
  // with the slack it gives 29 and the text "0.29". A real fraction still goes down: 12045.6
  // becomes 12045.
  const double cents = std::floor(balance * 100 + kCentRoundingSlack);
  return QString::number(cents / 100, 'f', 2);
}

ForexWithdrawModel::ForexWithdrawModel(ForexTerminalServices services, ForexAccount account, QObject* parent)
    : FundingFormModel(std::move(services), std::move(account), QString(), parent) {
  // The constructor does not wait for the methods. Until they arrive methods_ is empty, and a
  // request built then carries no payment method id.
  runDetached(loadMethods());
}

ForexWithdrawModel::~ForexWithdrawModel() {
  blankText(destination_.upiId);
  blankText(destination_.cardNumber);
  blankText(destination_.cardholder);
  blankText(destination_.walletAddress);
}

QCoro::Task<void> ForexWithdrawModel::loadMethods() {
  // The model can be destroyed while the read is under way; the pointer then turns null and no
  // member may be touched. The service is held by its own shared pointer for the same reason.
  QPointer<ForexWithdrawModel> self(this);
  const std::shared_ptr<ForexService> service = services_.service;
  const QString currency = account_.currency;
  const QList<Json> methods = co_await service->listFiatWithdrawMethods(currency);
  if (!self) co_return;
  methods_ = methods;
  methodsLoaded_ = true;
  emit changed();
}

QString ForexWithdrawModel::appBarLine() const {
  return account_.accountId + QStringLiteral("  \u00B7  Available ") +
         moneyText(liveBalance(), {.symbol = QStringLiteral("$")});
}

QString ForexWithdrawModel::withdrawableText() const {
  return withdrawMoney(liveBalance(), account_.currency);
}

QString ForexWithdrawModel::remainingText() const {
  // An amount above the balance shows zero left, not a negative sum: 100 less 150 gives 0.
  return withdrawMoney(std::max(0.0, liveBalance() - shownAmount()), account_.currency);
}

QString ForexWithdrawModel::amountRowText() const {
  return withdrawMoney(shownAmount(), account_.currency);
}

QString ForexWithdrawModel::railLabel() const {
  if (rail_ == WithdrawRail::crypto) return QStringLiteral("Crypto (") + destination_.chain + u')';
  return railInfo().label;
}

QString ForexWithdrawModel::buttonText() const {
  if (busy_) return QStringLiteral("SUBMITTING WITHDRAWAL\u2026");
  return QStringLiteral("WITHDRAW ") + amountRowText();
}

Mt5LiveFundingTrackerOptions ForexWithdrawModel::trackerOptions() const {
  return {.account = account_,
          .typeFilter = QStringLiteral("WITHDRAW"),
          .limit = kTrackerLimit,
          .title = kTrackerTitle,
          .trackedReference = std::nullopt,
          .trackedGateway = std::nullopt};
}

void ForexWithdrawModel::pickMax() {
  setAmountText(withdrawMaxAmountText(liveBalance()));
}

void ForexWithdrawModel::selectRail(WithdrawRail rail) {
  // Picking the rail already shown must not end the key, since the form is still the same request.
  if (rail == rail_) return;
  rail_ = rail;
  endFormKey();
  emit changed();
}

void ForexWithdrawModel::setDestinationText(QString WithdrawDestinationTexts::*field, const QString& text) {
  // An unchanged text returns early and keeps the key. A real change makes a different request,
  // which must not go out under the key of the earlier one.
  if (destination_.*field == text) return;
  destination_.*field = text;
  endFormKey();
  emit changed();
}

void ForexWithdrawModel::setUpiId(const QString& text) {
  setDestinationText(&WithdrawDestinationTexts::upiId, text);
}

void ForexWithdrawModel::setCardNumber(const QString& text) {
  setDestinationText(&WithdrawDestinationTexts::cardNumber, text);
}

void ForexWithdrawModel::setCardholder(const QString& text) {
  setDestinationText(&WithdrawDestinationTexts::cardholder, text);
}

void ForexWithdrawModel::setWalletAddress(const QString& text) {
  setDestinationText(&WithdrawDestinationTexts::walletAddress, text);
}

void ForexWithdrawModel::selectChain(const QString& chain) {
  if (!kChains.contains(chain)) return;
  setDestinationText(&WithdrawDestinationTexts::chain, chain);
}

QCoro::Task<void> ForexWithdrawModel::submit() {
  if (busy_) co_return;
  const std::optional<double> a = amount();
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
  if (!a || !(*a > 0)) {
    emit notice({.message = kEnterValidAmount});
    co_return;
  }
  const double balance = liveBalance();
  if (*a > balance) {
    emit notice({.message = QStringLiteral("Amount exceeds available balance (") +
                            moneyText(balance, {.symbol = QStringLiteral("$")}) + u')'});
    co_return;
  }
  std::variant<Json, QString> destination = withdrawDestination(rail_, destination_);
  if (const QString* missing = std::get_if<QString>(&destination)) {
    emit notice({.message = *missing});
    co_return;
  }
  // The request is built after the checks have passed, so a refused form asks for no key. Taking
  // the Json out of the variant is valid here because the message case has returned above.
  ForexWithdrawRequest request{.accountId = account_.id,
                               .amount = *a,
                               .type = railInfo().type,
                               .currency = account_.currency,
                               .chain = std::nullopt,
                               .paymentMethodId = withdrawMethodIdForRail(methods_, rail_),
                               .customFields = std::move(std::get<Json>(destination)),
                               .idempotencyKey = formKey(QStringLiteral("withdraw"))};
  if (rail_ == WithdrawRail::crypto) request.chain = destination_.chain;
  // Made before the wait: g++ 12 destroys temporaries of a co_await expression twice.
  QCoro::Task<void> sending = send(std::move(request));
  co_await std::move(sending);
}

QCoro::Task<void> ForexWithdrawModel::send(ForexWithdrawRequest request) {
  QPointer<ForexWithdrawModel> self(this);
  const ForexTerminalServices services = services_;
  // This and the amount are read now because the request is moved away below.
  const bool cardPayout = request.type == WithdrawRailInfo::of(WithdrawRail::card).type;
  const double amount = request.amount;
  // Set before the first wait. A QCoro task starts running when called, so no second submit() can
  // pass the busy check in between.
  setBusy(true);
  // Taken before the request goes out, as checkAfterNoAnswer() needs the state from before the
  // send.
  const FundingSendMark mark = markSend();
  std::optional<FundingFailure> failure;
  QString failureText;
  try {
    QCoro::Task<Json> filed = services.service->withdraw(std::move(request));
    co_await std::move(filed);
  } catch (const std::exception& e) {
    // Only recorded here, because C++ does not allow co_await inside a catch block; the follow-up
    // waits come after it.
    failure = fundingFailureOf(e);
    failureText = errorMessageText(e);
  }
  if (!self) co_return;
  if (failure == FundingFailure::refused) {
    // The next attempt is a new request with a new key. The amount and destination stay so the
    // user can correct them.
    endFormKey();
    emit notice({.message = kFailedPrefix + failureText, .failure = true});
  } else if (failure == FundingFailure::unknown) {
    // The form and its key stay: sending it again is the same request to a backend that knows keys.
    QCoro::Task<std::optional<Json>> checking = checkAfterNoAnswer(amount, mark, kCheckingText, kCannotTellYet);
    const std::optional<Json> row = co_await std::move(checking);
    if (!self) co_return;
    // Without a row the form stays as it was, so a repeat goes out under the same key.
    if (row) {
      endFormKey();
      clearAfterFiling(cardPayout);
      emit notice({.message = kFiledPrefix + FundingStatusRowLook::of(*row).chipText + u'.', .settlesShown = true});
    }
  } else {
    endFormKey();
    // The withdrawal is already filed, so a failed account refresh must not be reported as a
    // failed withdrawal.
    try {
      co_await services.session->refreshAccounts();
    } catch (const std::exception&) {
      // The balance push and the next refresh bring the new balance.
    }
    if (!self) co_return;
    emit trackerRefreshRequested();
    clearAfterFiling(cardPayout);
    emit notice({.message = kSubmitted});
  }
  // Checked once more because a slot connected to the signals above may have deleted the model.
  // Busy lasts through the follow-up reads too, which holds off another submit() until the outcome
  // is settled.
  if (self) setBusy(false);
}

void ForexWithdrawModel::clearAfterFiling(bool cardPayout) {
  // A filed card payout leaves no card number in the form.
  if (cardPayout) {
    // Other rails keep their destination texts, so a UPI ID or wallet address remains for the next
    // withdrawal.
    blankText(destination_.cardNumber);
    blankText(destination_.cardholder);
  }
  setAmountText(QString());
}

}  // namespace qv
