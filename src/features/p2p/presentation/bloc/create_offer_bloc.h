#pragma once
// The nine-step wizard in which a trader puts an offer together. The answers so
// far live in a form map (JSON values under the offer's member names); each step
// is checked before the trader moves on, and the whole form again on submission.
// Payment methods, locations and wallet balances are fetched for the steps that
// offer them; payment methods and balances are kept until a reset.

#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <set>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/entities/p2p_offer_entity.h"
#include "features/p2p/domain/repositories/p2p_payment_methods_repository.h"

namespace qv {
class ApiClient;
}
namespace qv::wallet {
class GetCurrencyWalletBalanceUseCase;
}

namespace qv::p2p {

class CreateOfferUseCase;
class GetPaymentMethodsUseCase;
namespace create_offer {
class CreatePaymentMethodUseCase;
}

enum class CreateOfferStep {
  tradeType,
  walletType,
  selectCrypto,
  amountPrice,
  paymentMethods,
  tradeSettings,
  locationSettings,
  userRequirements,
  review
};

struct CreateOfferStarted {
  bool operator==(const CreateOfferStarted&) const = default;
};
// Sets one member of the form ("type", "currency", ...).
struct CreateOfferFieldUpdated {
  QString field;
  Json value;
  bool operator==(const CreateOfferFieldUpdated&) const = default;
};
// Sets the given members of one section object ("amountConfig", "tradeSettings",
// ...), keeping its other members.
struct CreateOfferSectionUpdated {
  QString section;
  Json values = Json::object();
  bool operator==(const CreateOfferSectionUpdated&) const = default;
};
struct CreateOfferNextStep {
  bool operator==(const CreateOfferNextStep&) const = default;
};
struct CreateOfferPreviousStep {
  bool operator==(const CreateOfferPreviousStep&) const = default;
};
// Moves to a completed step or stays on the current one.
struct CreateOfferGoToStep {
  CreateOfferStep step = CreateOfferStep::tradeType;
  bool operator==(const CreateOfferGoToStep&) const = default;
};
struct CreateOfferStepCompleted {
  CreateOfferStep step = CreateOfferStep::tradeType;
  bool operator==(const CreateOfferStepCompleted&) const = default;
};
struct CreateOfferSubmitted {
  bool operator==(const CreateOfferSubmitted&) const = default;
};
struct CreateOfferReset {
  bool operator==(const CreateOfferReset&) const = default;
};
struct CreateOfferFetchCurrencies {
  QString walletType;
  bool operator==(const CreateOfferFetchCurrencies&) const = default;
};
struct CreateOfferFetchWalletBalance {
  QString currency;
  QString walletType;
  bool operator==(const CreateOfferFetchWalletBalance&) const = default;
};
struct CreateOfferFetchMarketPrice {
  QString currency;
  bool operator==(const CreateOfferFetchMarketPrice&) const = default;
};
struct CreateOfferFetchPaymentMethods {
  bool operator==(const CreateOfferFetchPaymentMethods&) const = default;
};
struct CreateOfferFetchLocationData {
  bool operator==(const CreateOfferFetchLocationData&) const = default;
};
struct CreateOfferWalletTypeSelected {
  QString walletType;
  bool operator==(const CreateOfferWalletTypeSelected&) const = default;
};
struct CreateOfferCurrencySelected {
  QString currency;
  bool operator==(const CreateOfferCurrencySelected&) const = default;
};
// Adds the id to "paymentMethodIds", or removes it when it is there.
struct CreateOfferTogglePaymentMethod {
  QString id;
  bool operator==(const CreateOfferTogglePaymentMethod&) const = default;
};
// Sets the price model, its value and "finalPrice": the value for "FIXED"; for
// "MARGIN" the kept market price of the form's currency times 1 + value / 100,
// and no final price while none is kept.
struct CreateOfferCalculatePrice {
  QString model;
  double value = 0;
  bool operator==(const CreateOfferCalculatePrice&) const = default;
};
// Shows what the step's check finds missing.
struct CreateOfferValidateStep {
  CreateOfferStep step = CreateOfferStep::tradeType;
  bool operator==(const CreateOfferValidateStep&) const = default;
};
struct CreateOfferCreatePaymentMethod {
  CreatePaymentMethodParams params;
  bool operator==(const CreateOfferCreatePaymentMethod&) const = default;
};
// Replaces "paymentMethodIds".
struct CreateOfferUpdatePaymentMethods {
  QStringList ids;
  bool operator==(const CreateOfferUpdatePaymentMethods&) const = default;
};
using CreateOfferEvent =
    std::variant<CreateOfferStarted, CreateOfferFieldUpdated, CreateOfferSectionUpdated, CreateOfferNextStep,
                 CreateOfferPreviousStep, CreateOfferGoToStep, CreateOfferStepCompleted, CreateOfferSubmitted,
                 CreateOfferReset, CreateOfferFetchCurrencies, CreateOfferFetchWalletBalance,
                 CreateOfferFetchMarketPrice, CreateOfferFetchPaymentMethods, CreateOfferFetchLocationData,
                 CreateOfferWalletTypeSelected, CreateOfferCurrencySelected, CreateOfferTogglePaymentMethod,
                 CreateOfferCalculatePrice, CreateOfferValidateStep, CreateOfferCreatePaymentMethod,
                 CreateOfferUpdatePaymentMethods>;

struct CreateOfferInitial {
  bool operator==(const CreateOfferInitial&) const = default;
};
struct CreateOfferEditing {
  CreateOfferStep step = CreateOfferStep::tradeType;
  Json formData = Json::object();
  Json validationErrors = Json::object();  // key -> message, in the order found
  std::set<CreateOfferStep> completedSteps;
  bool isLoading = false;
  bool operator==(const CreateOfferEditing&) const = default;
};
struct CreateOfferSubmitting {
  bool operator==(const CreateOfferSubmitting&) const = default;
};
struct CreateOfferSuccess {
  P2POfferEntity offer;
  bool operator==(const CreateOfferSuccess&) const = default;
};
struct CreateOfferFailure {
  Failure failure;
  bool operator==(const CreateOfferFailure&) const = default;
};
using CreateOfferState =
    std::variant<CreateOfferInitial, CreateOfferEditing, CreateOfferSubmitting, CreateOfferSuccess, CreateOfferFailure>;

// True when the step's answers in `form` are complete and the offer would not be
// refused for them (userRequirements is unless a requirement given is out of range).
bool createOfferStepComplete(CreateOfferStep step, const Json& form);

// Every handler works on the current editing state: the state when it is
// editing, an empty form at the first step after an offer was created, else the
// last form shown (a submission under way or one that failed keeps it). Fetch
// results are merged into the form as it is when they arrive. A submission while
// one is under way is ignored.
class CreateOfferBloc : public Bloc<CreateOfferEvent, CreateOfferState> {
  Q_OBJECT
 public:
  CreateOfferBloc(std::shared_ptr<CreateOfferUseCase> createOffer,
                  std::shared_ptr<GetPaymentMethodsUseCase> getPaymentMethods,
                  std::shared_ptr<create_offer::CreatePaymentMethodUseCase> createPaymentMethod,
                  std::shared_ptr<wallet::GetCurrencyWalletBalanceUseCase> getBalance, std::shared_ptr<ApiClient> api);

 protected:
  QCoro::Task<void> handle(CreateOfferEvent event) override;

 private:
  CreateOfferEditing current() const;
  void showEditing(CreateOfferEditing editing);
  void edit(const std::function<void(CreateOfferEditing&)>& change);
  void showErrors(Json errors);
  void handleNow(const CreateOfferEvent& event);
  QCoro::Task<void> submit();
  QCoro::Task<void> fetchPaymentMethods();
  QCoro::Task<void> fetchLocations();
  QCoro::Task<void> fetchBalance(CreateOfferFetchWalletBalance request);
  QCoro::Task<void> createPaymentMethod(CreatePaymentMethodParams params);

  std::shared_ptr<CreateOfferUseCase> createOffer_;
  std::shared_ptr<GetPaymentMethodsUseCase> getPaymentMethods_;
  std::shared_ptr<create_offer::CreatePaymentMethodUseCase> createPaymentMethod_;
  std::shared_ptr<wallet::GetCurrencyWalletBalanceUseCase> getBalance_;
  std::shared_ptr<ApiClient> api_;
  CreateOfferEditing form_;  // the last form shown, or the one sent
  bool submitting_ = false;
  // Kept until a reset.
  Json paymentMethods_ = Json::array();
  QHash<QString, double> balances_;
  QHash<QString, QList<Json>> currencies_;  // by wallet type; nothing fills it yet
  QHash<QString, Json> marketPrices_;       // by currency; nothing fills it yet
};

}  // namespace qv::p2p
