/*
 * Runs the wizard that builds a P2P offer. The form is one JSON object inside the
 * CreateOfferEditing state; edit copies the current state, applies a change, keeps the result in
 * form_ and emits it. Events that need no wait go through handleNow, while the submission and the
 * fetches are coroutines that wait for an answer and then edit the form as it is by then. The free
 * functions read the form, decide when a step is complete and word the errors. form_ carries the
 * form through a submission, and payment methods and balances are cached until a reset.
 */
#include "features/p2p/presentation/bloc/create_offer_bloc.h"

#include <array>

#include "core/errors/exception_text.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "features/p2p/domain/usecases/p2p_offer_usecases.h"
#include "features/p2p/domain/usecases/p2p_payment_method_usecases.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"

namespace qv::p2p {

namespace {

using Step = CreateOfferStep;

const QString kLocationsPath = QStringLiteral("/api/p2p/location");

// The text of a form member: text as sent, numbers and flags as their text; none
// for anything else.
QString formText(const Json& form, const char* key) {
  return json::textOrNull(json::find(form, key)).value_or(QString());
}

// Null both when the member is missing and when it has another type. The pointer leads into form,
// so it ends with form or with a change to that member.
const Json* formObject(const Json& form, const char* key) {
  const Json* value = json::find(form, key);
  return value && value->is_object() ? value : nullptr;
}

bool positiveMember(const Json& form, const char* section, const char* key) {
  const Json* object = formObject(form, section);
  const Json* value = object ? json::find(*object, key) : nullptr;
  // The type is checked before get, which would throw on text. So 0, -1 and the text "5" all fail,
  // and 0.01 passes.
  return value && value->is_number() && value->get<double>() > 0;
}

bool hasMember(const Json& form, const char* section, const char* key) {
  const Json* object = formObject(form, section);
  // Presence only: the size of the value is not looked at, so a total of 0 counts here while
  // positiveMember refuses it.
  return object && json::find(*object, key);
}

bool filledText(const Json& form, const char* section, const char* key) {
  const Json* object = formObject(form, section);
  const Json* value = object ? json::find(*object, key) : nullptr;
  // Text of spaces alone counts as empty, and a number does not count as text.
  return value && value->is_string() && !json::toQString(value->get<std::string>()).trimmed().isEmpty();
}

bool exactText(const Json& form, const char* key, std::initializer_list<const char*> allowed) {
  const Json* value = json::find(form, key);
  // Stricter than formText: only a JSON string is compared, and case counts, so "buy" does not
  // match "BUY".
  if (!value || !value->is_string()) return false;
  const std::string& text = value->get_ref<const std::string&>();
  for (const char* option : allowed)
    if (text == option) return true;
  return false;
}

// The offer is refused without an auto-cancel time, so its step asks for one.
bool autoCancelSet(const Json& form) {
  const Json* settings = formObject(form, "tradeSettings");
  return settings && offerAutoCancelSet(*settings);
}

// Requirements are optional, but the offer is refused with one out of range.
std::optional<Failure> requirementsFailure(const Json& form) {
  const Json* requirements = formObject(form, "userRequirements");
  return requirements ? offerRequirementsFailure(*requirements) : std::nullopt;
}

bool hasPaymentMethods(const Json& form) {
  const Json* ids = json::find(form, "paymentMethodIds");
  return ids && ids->is_array() && !ids->empty();
}

// The submission's rules, each failing one under its key, in this order.
Json formErrors(const Json& form) {
  // Asks mainly whether the members are there; a step's own check can ask for more, such as a
  // total above 0 for amountPrice. An empty object means the form may be sent, which is what
  // submit tests.
  Json errors = Json::object();
  if (formText(form, "type").isEmpty()) errors["type"] = "Trade type is required";
  if (formText(form, "currency").isEmpty()) errors["currency"] = "Currency is required";
  if (formText(form, "walletType").isEmpty()) errors["walletType"] = "Wallet type is required";
  if (!hasMember(form, "amountConfig", "total")) errors["amount"] = "Amount configuration is required";
  if (!hasMember(form, "priceConfig", "finalPrice")) errors["price"] = "Price configuration is required";
  if (!filledText(form, "tradeSettings", "termsOfTrade")) errors["terms"] = "Terms of trade are required";
  if (!filledText(form, "locationSettings", "country")) errors["location"] = "Country is required";
  if (!hasPaymentMethods(form)) errors["paymentMethods"] = "At least one payment method is required";
  return errors;
}

// What the step's check finds missing, under the submission's keys.
Json stepErrors(Step step, const Json& form) {
  Json errors = Json::object();
  // Adds the message when the named step is incomplete, so these errors and CreateOfferNextStep
  // follow the same check.
  const auto add = [&](Step checked, const char* key, const char* message) {
    if (!createOfferStepComplete(checked, form)) errors[key] = message;
  };
  const bool all = step == Step::review;
  if (all || step == Step::tradeType) add(Step::tradeType, "type", "Trade type must be BUY or SELL");
  if (all || step == Step::walletType) add(Step::walletType, "walletType", "Wallet type must be FIAT, SPOT, or ECO");
  if (all || step == Step::selectCrypto) add(Step::selectCrypto, "currency", "Currency is required");
  // Split into its two halves, because createOfferStepComplete gives one answer for both and could
  // not tell which member to flag.
  if (all || step == Step::amountPrice) {
    if (!positiveMember(form, "amountConfig", "total")) errors["amount"] = "Total amount must be greater than 0";
    if (!positiveMember(form, "priceConfig", "finalPrice")) errors["price"] = "Final price must be greater than 0";
  }
  if (all || step == Step::paymentMethods)
    add(Step::paymentMethods, "paymentMethods", "At least one payment method is required");
  if (all || step == Step::tradeSettings) {
    if (!filledText(form, "tradeSettings", "termsOfTrade")) errors["terms"] = "Terms of trade are required";
    if (!autoCancelSet(form)) errors["autoCancel"] = "Auto cancel time must be greater than 0";
  }
  if (all || step == Step::locationSettings) add(Step::locationSettings, "location", "Country is required");
  if (all || step == Step::userRequirements)
    if (auto failure = requirementsFailure(form)) errors["userRequirements"] = json::toStd(failure->message());
  return errors;
}

std::optional<Json> formObjectCopy(const Json& form, const char* key) {
  const Json* object = formObject(form, key);
  return object ? std::optional<Json>(*object) : std::nullopt;
}

CreateOfferParams offerParamsOf(const Json& form) {
  CreateOfferParams params;
  params.type = formText(form, "type");
  params.currency = formText(form, "currency");
  params.walletType = formText(form, "walletType");
  // A missing section becomes an empty object for these three; the two below stay nullopt, which
  // keeps "not given" apart from "given but empty".
  params.amountConfig = formObjectCopy(form, "amountConfig").value_or(Json::object());
  params.priceConfig = formObjectCopy(form, "priceConfig").value_or(Json::object());
  params.tradeSettings = formObjectCopy(form, "tradeSettings").value_or(Json::object());
  params.locationSettings = formObjectCopy(form, "locationSettings");
  params.userRequirements = formObjectCopy(form, "userRequirements");
  QStringList ids;
  // Ids with no text form are dropped: ["a", null, 7] gives "a" and "7".
  for (const Json& id : json::arrayOrEmpty(form, "paymentMethodIds"))
    if (auto text = json::textOrNull(&id)) ids << *text;
  params.paymentMethodIds = ids;
  return params;
}

Json textOrNull(const std::optional<QString>& value) {
  return json::orNull(value);
}

// A payment method as the wizard offers it, members in this order.
Json paymentMethodObject(const PaymentMethodEntity& method) {
  Json object = Json::object();
  object["id"] = json::toStd(method.id);
  object["name"] = json::toStd(method.name);
  object["icon"] = json::toStd(method.icon);
  object["description"] = json::toStd(method.description);
  object["available"] = method.available;
  // True exactly when the method has a userId, so the two members cannot disagree.
  object["isCustom"] = method.userId.has_value();
  object["userId"] = textOrNull(method.userId);
  object["instructions"] = textOrNull(method.instructions);
  object["processingTime"] = textOrNull(method.processingTime);
  object["fees"] = textOrNull(method.fees);
  object["popularityRank"] = json::orNull(method.popularityRank);
  return object;
}

std::optional<Step> stepAfter(Step step) {
  if (step == Step::review) return std::nullopt;
  // Steps are counted by their numbers, so the enum must list them without gaps in wizard order,
  // with review last; CreateOfferPreviousStep counts back the same way.
  return static_cast<Step>(static_cast<int>(step) + 1);
}

}  // namespace

// Decides whether a step's part of the form is filled well enough. CreateOfferNextStep does not
// move on without it, and stepErrors uses it for several of its messages. It reads nothing but the
// form, so it can be asked about any step at any time.
bool createOfferStepComplete(CreateOfferStep step, const Json& form) {
  switch (step) {
    case Step::tradeType:
      return exactText(form, "type", {"BUY", "SELL"});
    case Step::walletType:
      return exactText(form, "walletType", {"FIAT", "SPOT", "ECO"});
    case Step::selectCrypto:
      return !formText(form, "currency").isEmpty();
    case Step::amountPrice:
      return positiveMember(form, "amountConfig", "total") && positiveMember(form, "priceConfig", "finalPrice");
    case Step::paymentMethods:
      return hasPaymentMethods(form);
    case Step::tradeSettings:
      return filledText(form, "tradeSettings", "termsOfTrade") && autoCancelSet(form);
    case Step::locationSettings:
      return filledText(form, "locationSettings", "country");
    case Step::userRequirements:
      return !requirementsFailure(form);
    case Step::review:
      // Review is complete when all the other steps are. It leaves itself out of the list, or the
      // call would never end; a new step has to be added here and in stepErrors.
      for (Step other : {Step::tradeType, Step::walletType, Step::selectCrypto, Step::amountPrice, Step::paymentMethods,
                         Step::tradeSettings, Step::locationSettings, Step::userRequirements})
        if (!createOfferStepComplete(other, form)) return false;
      return true;
  }
  return false;
}

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

CreateOfferBloc::CreateOfferBloc(std::shared_ptr<CreateOfferUseCase> createOffer,
                                 std::shared_ptr<GetPaymentMethodsUseCase> getPaymentMethods,
                                 std::shared_ptr<create_offer::CreatePaymentMethodUseCase> createPaymentMethod,
                                 std::shared_ptr<wallet::GetCurrencyWalletBalanceUseCase> getBalance,
                                 std::shared_ptr<ApiClient> api)
    : Bloc(CreateOfferInitial{}),
      createOffer_(std::move(createOffer)),
      getPaymentMethods_(std::move(getPaymentMethods)),
      createPaymentMethod_(std::move(createPaymentMethod)),
      getBalance_(std::move(getBalance)),
      api_(std::move(api)) {}

// Returns a copy, so a change to it shows nothing until showEditing emits it. Before the first
// edit, and during or after a submission that has not succeeded, the form comes from form_.
CreateOfferEditing CreateOfferBloc::current() const {
  if (const auto* editing = std::get_if<CreateOfferEditing>(&state())) return *editing;
  // A created offer starts a new form; a submission under way or one that did
  // not create the offer leaves the trader's form, step and steps done as they were.
  if (std::holds_alternative<CreateOfferSuccess>(state())) return CreateOfferEditing{};
  return form_;
}

void CreateOfferBloc::showEditing(CreateOfferEditing editing) {
  // Copied before the move below empties editing, and stored before the emit so that form_ already
  // matches the state listeners see.
  form_ = editing;
  emitState(std::move(editing));
}

// The change is applied at once and not kept, so it may capture locals by reference. After a wait
// this starts from the state as it is then, not from one read before, so edits made meanwhile are
// not lost.
void CreateOfferBloc::edit(const std::function<void(CreateOfferEditing&)>& change) {
  CreateOfferEditing next = current();
  change(next);
  showEditing(std::move(next));
}

// Replaces all earlier errors with the given ones and ends the loading state, so a failed fetch
// needs no further edit.
void CreateOfferBloc::showErrors(Json errors) {
  edit([&](CreateOfferEditing& e) {
    e.isLoading = false;
    e.validationErrors = std::move(errors);
  });
}

QCoro::Task<void> CreateOfferBloc::handle(CreateOfferEvent event) {
  // Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.
  if (std::holds_alternative<CreateOfferSubmitted>(event)) {
    auto task = submit();
    co_await std::move(task);
  } else if (std::holds_alternative<CreateOfferFetchPaymentMethods>(event)) {
    auto task = fetchPaymentMethods();
    co_await std::move(task);
  } else if (std::holds_alternative<CreateOfferFetchLocationData>(event)) {
    auto task = fetchLocations();
    co_await std::move(task);
  } else if (const auto* balance = std::get_if<CreateOfferFetchWalletBalance>(&event)) {
    auto task = fetchBalance(*balance);
    co_await std::move(task);
  } else if (const auto* create = std::get_if<CreateOfferCreatePaymentMethod>(&event)) {
    auto task = createPaymentMethod(create->params);
    co_await std::move(task);
  } else {
    handleNow(event);
  }
}

// Handles the events that need no wait. An event type with no branch here does nothing; that
// includes the five that handle takes itself, which are still members of the visited variant.
void CreateOfferBloc::handleNow(const CreateOfferEvent& event) {
  std::visit(
      [this](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, CreateOfferStarted>) {
          // A fresh form, but the cached payment methods and balances stay; CreateOfferReset drops
          // those too.
          showEditing(CreateOfferEditing{});
        } else if constexpr (std::is_same_v<E, CreateOfferFieldUpdated>) {
          edit([&](CreateOfferEditing& s) { s.formData[json::toStd(e.field)] = e.value; });
        } else if constexpr (std::is_same_v<E, CreateOfferSectionUpdated>) {
          edit([&](CreateOfferEditing& s) {
            Json& section = s.formData[json::toStd(e.section)];
            // A section of another type is replaced, since update works on objects. The merge then
            // overwrites the named members and keeps the others: {"total": 5} with {"min": 1}
            // gives both.
            if (!section.is_object()) section = Json::object();
            if (e.values.is_object()) section.update(e.values);
          });
        } else if constexpr (std::is_same_v<E, CreateOfferNextStep>) {
          const CreateOfferEditing now = current();
          const std::optional<Step> next = stepAfter(now.step);
          // On an incomplete step or the last one the event is ignored, with no new state and no
          // error; the errors come from CreateOfferValidateStep.
          if (!next || !createOfferStepComplete(now.step, now.formData)) return;
          edit([&](CreateOfferEditing& s) {
            s.completedSteps.insert(s.step);
            s.step = *next;
          });
        } else if constexpr (std::is_same_v<E, CreateOfferPreviousStep>) {
          const Step step = current().step;
          if (step == Step::tradeType) return;
          edit([&](CreateOfferEditing& s) { s.step = static_cast<Step>(static_cast<int>(step) - 1); });
        } else if constexpr (std::is_same_v<E, CreateOfferGoToStep>) {
          const CreateOfferEditing now = current();
          // Jumps go only to the step shown or to one already completed, so an unfinished step
          // cannot be passed over.
          if (e.step != now.step && !now.completedSteps.contains(e.step)) return;
          edit([&](CreateOfferEditing& s) { s.step = e.step; });
        } else if constexpr (std::is_same_v<E, CreateOfferStepCompleted>) {
          // Steps complete through their checks only.
        } else if constexpr (std::is_same_v<E, CreateOfferReset>) {
          // The caches go as well, so the next fetches ask again instead of answering from memory.
          paymentMethods_ = Json::array();
          balances_.clear();
          currencies_.clear();
          marketPrices_.clear();
          showEditing(CreateOfferEditing{});
        } else if constexpr (std::is_same_v<E, CreateOfferFetchCurrencies>) {
          // No request is made: the event, like CreateOfferFetchMarketPrice below, answers with
          // the not-available message as an error on the form.
          showErrors(Json{{"currencies", json::toStd(notAvailableFailure("P2P currency list").message())}});
        } else if constexpr (std::is_same_v<E, CreateOfferFetchMarketPrice>) {
          showErrors(Json{{"marketPrice", json::toStd(notAvailableFailure("P2P market price").message())}});
        } else if constexpr (std::is_same_v<E, CreateOfferWalletTypeSelected>) {
          edit([&](CreateOfferEditing& s) { s.formData["walletType"] = json::toStd(e.walletType); });
        } else if constexpr (std::is_same_v<E, CreateOfferCurrencySelected>) {
          edit([&](CreateOfferEditing& s) { s.formData["currency"] = json::toStd(e.currency); });
        } else if constexpr (std::is_same_v<E, CreateOfferTogglePaymentMethod>) {
          edit([&](CreateOfferEditing& s) {
            // Works on a copy of the array, empty when there is none. A chosen id goes and an
            // unchosen one joins the end: ["a", "b"] toggled with "a" gives ["b"], and again gives
            // ["b", "a"].
            Json ids = json::arrayOrEmpty(s.formData, "paymentMethodIds");
            const std::string id = json::toStd(e.id);
            const auto found = std::find(ids.begin(), ids.end(), Json(id));
            if (found != ids.end())
              ids.erase(found);
            else
              ids.push_back(id);
            s.formData["paymentMethodIds"] = std::move(ids);
          });
        } else if constexpr (std::is_same_v<E, CreateOfferCalculatePrice>) {
          edit([&](CreateOfferEditing& s) {
            const bool margin = e.model.compare(QLatin1String("MARGIN"), Qt::CaseInsensitive) == 0;
            Json& price = s.formData["priceConfig"];
            if (!price.is_object()) price = Json::object();
            price["model"] = margin ? "MARGIN" : "FIXED";
            price["value"] = e.value;
            const Json market = marketPrices_.value(formText(s.formData, "currency"));
            // A fixed price is the value itself; a margin is a percentage on the market price, so
            // a market price of 200 with a value of 100 gives 200 * (1 + 100 / 100) = 400. With no
            // market price finalPrice is erased, as an earlier one would not belong to this
            // margin, and amountPrice stays incomplete.
            if (!margin)
              price["finalPrice"] = e.value;
            else if (market.is_number())
              price["finalPrice"] = market.get<double>() * (1 + e.value / 100);
            else
              price.erase("finalPrice");
          });
        } else if constexpr (std::is_same_v<E, CreateOfferValidateStep>) {
          edit([&](CreateOfferEditing& s) { s.validationErrors = stepErrors(e.step, s.formData); });
        } else if constexpr (std::is_same_v<E, CreateOfferUpdatePaymentMethods>) {
          edit([&](CreateOfferEditing& s) { s.formData["paymentMethodIds"] = json::orNull(std::optional(e.ids)); });
        }
      },
      event);
}

QCoro::Task<void> CreateOfferBloc::submit() {
  if (submitting_) co_return;  // a second tap must not send the offer twice
  const CreateOfferEditing now = current();
  Json errors = formErrors(now.formData);
  if (!errors.empty()) {
    edit([&](CreateOfferEditing& s) { s.validationErrors = std::move(errors); });
    co_return;
  }
  // current() falls back on form_ while the state is CreateOfferSubmitting or CreateOfferFailure,
  // so the form is stored before the state leaves CreateOfferEditing.
  form_ = now;
  form_.validationErrors = Json::object();  // the form passed its checks
  // Set before the state is emitted and the wait begins, because another submit event may arrive
  // while this one waits.
  submitting_ = true;
  emitState(CreateOfferSubmitting{});
  auto request = createOffer_->call(offerParamsOf(now.formData));
  const Result<P2POfferEntity> offer = co_await std::move(request);
  submitting_ = false;
  // After success current() starts an empty form; after a failure it returns form_, so the trader
  // can correct it and send again.
  if (offer)
    emitState(CreateOfferSuccess{*offer});
  else
    emitState(CreateOfferFailure{offer.error()});
}

QCoro::Task<void> CreateOfferBloc::fetchPaymentMethods() {
  // An empty list does not count as cached, so it is asked for again next time.
  if (!paymentMethods_.empty()) {
    edit([&](CreateOfferEditing& s) { s.formData["availablePaymentMethods"] = paymentMethods_; });
    co_return;
  }
  edit([](CreateOfferEditing& s) { s.isLoading = true; });
  // Stays empty when the call threw, which keeps an exception apart from a Result that holds a
  // failure. The two get different messages below.
  std::optional<Result<QList<PaymentMethodEntity>>> methods;
  QString thrown;
  try {
    auto request = getPaymentMethods_->call(NoParams{});
    methods = co_await std::move(request);
  } catch (const std::exception& e) {
    thrown = errorMessageText(e);
  }
  if (!methods) {
    showErrors(Json{{"paymentMethods", json::toStd("Failed to load payment methods: " + thrown)}});
    co_return;
  }
  if (!*methods) {
    showErrors(Json{{"paymentMethods", json::toStd(methods->error().message())}});
    co_return;
  }
  Json list = Json::array();
  for (const PaymentMethodEntity& method : **methods) list.push_back(paymentMethodObject(method));
  paymentMethods_ = list;
  edit([&](CreateOfferEditing& s) {
    s.formData["availablePaymentMethods"] = std::move(list);
    s.isLoading = false;
  });
}

QCoro::Task<void> CreateOfferBloc::fetchLocations() {
  // Locations are not cached: each of these events sends the request again.
  edit([](CreateOfferEditing& s) { s.isLoading = true; });
  std::optional<ApiResponse> response;
  QString thrown;
  try {
    auto request = api_->get(kLocationsPath);
    response = co_await std::move(request);
  } catch (const std::exception& e) {
    thrown = errorMessageText(e);
  }
  // Three ways to fail: no response because the call threw, a status other than 200, or null data.
  // Only the first has a text of its own to add.
  if (!response) {
    showErrors(Json{{"locations", json::toStd("Failed to fetch locations: " + thrown)}});
  } else if (response->status != 200 || response->data.is_null()) {
    showErrors(Json{{"locations", "Failed to fetch location data"}});
  } else {
    edit([&](CreateOfferEditing& s) {
      s.formData["availableLocations"] = response->data;
      s.isLoading = false;
    });
  }
}

QCoro::Task<void> CreateOfferBloc::fetchBalance(CreateOfferFetchWalletBalance request) {
  // A currency can have a balance per wallet type, so both make the key: "FIAT_USD" is apart from
  // "SPOT_USD".
  const QString key = request.walletType + QLatin1Char('_') + request.currency;
  // Asks for the key rather than testing the value, since 0 is a balance too. A kept balance is
  // shown without a request until CreateOfferReset clears it.
  if (balances_.contains(key)) {
    const double kept = balances_.value(key);
    edit([&](CreateOfferEditing& s) { s.formData["walletBalance"] = kept; });
    co_return;
  }
  edit([](CreateOfferEditing& s) { s.isLoading = true; });
  std::optional<Result<double>> balance;
  QString thrown;
  try {
    auto ask = getBalance_->call(wallet::GetCurrencyWalletBalanceParams{request.currency, request.walletType});
    balance = co_await std::move(ask);
  } catch (const std::exception& e) {
    thrown = errorMessageText(e);
  }
  if (!balance || !*balance) {
    // balance is empty when the call threw, so the reason comes from the exception then and from
    // the failure otherwise.
    const QString reason = balance ? (*balance).error().message() : thrown;
    showErrors(Json{{"balance", json::toStd("Failed to load balance: " + reason)}});
    co_return;
  }
  const double value = **balance;
  balances_.insert(key, value);
  edit([&](CreateOfferEditing& s) {
    s.formData["walletBalance"] = value;
    s.isLoading = false;
  });
}

QCoro::Task<void> CreateOfferBloc::createPaymentMethod(CreatePaymentMethodParams params) {
  edit([](CreateOfferEditing& s) { s.isLoading = true; });
  std::optional<Result<PaymentMethodEntity>> created;
  QString thrown;
  try {
    auto request = createPaymentMethod_->call(std::move(params));
    created = co_await std::move(request);
  } catch (const std::exception& e) {
    thrown = errorMessageText(e);
  }
  if (!created || !*created) {
    const QString reason = created ? (*created).error().message() : thrown;
    showErrors(Json{{"createPaymentMethod", json::toStd("Failed to create payment method: " + reason)}});
    co_return;
  }
  const PaymentMethodEntity& method = **created;
  // The new method joins the cached list and, below, the chosen ids, so it is offered and selected
  // without another fetch.
  paymentMethods_.push_back(paymentMethodObject(method));
  edit([&](CreateOfferEditing& s) {
    s.formData["availablePaymentMethods"] = paymentMethods_;
    Json ids = json::arrayOrEmpty(s.formData, "paymentMethodIds");
    const Json id = json::toStd(method.id);
    // Added once only: CreateOfferTogglePaymentMethod erases a single match, so a doubled id would
    // stay chosen after a toggle.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    s.formData["paymentMethodIds"] = std::move(ids);
    s.isLoading = false;
  });
}

}  // namespace qv::p2p
