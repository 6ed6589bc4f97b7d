/*
 * Turns ECO deposit events into states and holds the live monitoring of one deposit. Currencies,
 * tokens and address are single requests: a loading text, then the result or an error with its
 * context. Monitoring lasts longer: onMonitoringStarted connects a stream whose signals come back
 * as events, so verifications pass through handle() like everything else. stopMonitoring() is the
 * common way out and clears all that the start has set.
 */
#include "features/wallet/presentation/bloc/eco_deposit_bloc.h"

#include "features/wallet/data/datasources/deposit_currency_sources.h"

namespace qv::wallet {

EcoDepositBloc::EcoDepositBloc(EcoDepositCollaborators collaborators, QObject* parent)
    : Bloc(EcoDepositInitial{}, parent), c_(std::move(collaborators)) {}

QCoro::Task<void> EcoDepositBloc::handle(EcoDepositEvent event) {
  if (std::holds_alternative<EcoDepositCurrenciesRequested>(event)) {
    co_await onCurrencies();
  } else if (const auto* tokens = std::get_if<EcoDepositTokensRequested>(&event)) {
    co_await onTokens(tokens->params);
  } else if (const auto* address = std::get_if<EcoDepositAddressRequested>(&event)) {
    co_await onAddress(address->params);
  } else if (const auto* started = std::get_if<EcoDepositMonitoringStarted>(&event)) {
    co_await onMonitoringStarted(started->deposit);
  } else if (const auto* received = std::get_if<EcoDepositVerificationReceived>(&event)) {
    co_await onVerification(received->verification);
  } else if (const auto* unlocked = std::get_if<EcoDepositAddressUnlocked>(&event)) {
    // Unlocking on request emits no state, whether it succeeds or fails.
    co_await unlock(unlocked->address);
  } else if (std::holds_alternative<EcoDepositRetryRequested>(event)) {
    stopMonitoring();
    // Retry starts over at the currency list, whichever step failed, and goes through a new event
    // instead of a direct call.
    add(EcoDepositCurrenciesRequested{});
  } else {  // reset, monitoring stopped
    stopMonitoring();
    emitState(EcoDepositInitial{});
  }
}

QCoro::Task<void> EcoDepositBloc::onCurrencies() {
  emitState(EcoDepositLoading{QStringLiteral("Loading ECO currencies...")});
  const Result<QStringList> currencies = co_await c_.getCurrencies->call(NoParams{});
  if (!currencies) {
    emitState(EcoDepositError{currencies.error(), QStringLiteral("Failed to load currencies")});
  } else if (currencies->isEmpty()) {
    // An empty list counts as an error, so EcoCurrenciesLoaded is emitted with at least one
    // currency. onTokens makes no such check and passes an empty list on.
    emitState(EcoDepositError{ValidationFailure(QStringLiteral("No ECO currencies available")),
                              QStringLiteral("Currency loading")});
  } else {
    emitState(EcoCurrenciesLoaded{*currencies});
  }
}

QCoro::Task<void> EcoDepositBloc::onTokens(GetEcoTokensParams params) {
  emitState(EcoDepositLoading{QStringLiteral("Loading ECO tokens...")});
  const Result<QList<EcoTokenEntity>> tokens = co_await c_.getTokens->call(std::move(params));
  if (tokens) {
    emitState(EcoTokensLoaded{*tokens});
  } else {
    emitState(EcoDepositError{tokens.error(), QStringLiteral("Failed to load tokens")});
  }
}

QCoro::Task<void> EcoDepositBloc::onAddress(GenerateEcoAddressParams params) {
  emitState(EcoDepositLoading{QStringLiteral("Generating deposit address...")});
  const Result<EcoDepositAddressEntity> address = co_await c_.generateAddress->call(std::move(params));
  if (address) {
    emitState(EcoAddressGenerated{*address});
  } else {
    emitState(EcoDepositError{address.error(), QStringLiteral("Failed to generate address")});
  }
}

QCoro::Task<void> EcoDepositBloc::onMonitoringStarted(EcoMonitoredDeposit deposit) {
  stopMonitoring();  // one deposit at a time
  emitState(EcoDepositLoading{QStringLiteral("Starting deposit monitoring...")});
  const Result<EcoMonitor> monitor = co_await c_.repository->startMonitoring(deposit);
  // A monitor may open without a stream. That case has no failure of its own to pass on, so a
  // ServerFailure is made for it.
  if (!monitor || !monitor->stream) {
    const Failure failure = monitor ? ServerFailure(QStringLiteral("No monitoring stream")) : monitor.error();
    emitState(EcoDepositError{failure, QStringLiteral("Failed to start monitoring")});
    co_return;
  }
  // onClosed() may have run during the await, before there was a stream to drop, so the
  // repository's monitor is stopped here and nothing gets connected.
  if (isClosed()) {
    c_.repository->stopMonitoring();  // closed while the monitor opened
    co_return;
  }
  stream_ = monitor->stream;
  monitored_ = deposit;
  // The handler only adds an event. With this object as the context, Qt also drops the connection
  // when the object is destroyed.
  subscription_ = connect(
      stream_.get(), &EcoVerificationStream::received, this,
      [this](const EcoDepositVerificationEntity& verification) { add(EcoDepositVerificationReceived{verification}); });
  emitState(EcoDepositMonitoring{deposit});
}

QCoro::Task<void> EcoDepositBloc::onVerification(EcoDepositVerificationEntity verification) {
  if (!verification.isSuccessful()) {
    emitState(EcoDepositError{ServerFailure(verification.message), QStringLiteral("Deposit verification failed")});
    co_return;  // monitoring goes on
  }
  // Only a "NO_PERMIT" contract gives an address to unlock. It is copied because `monitoring`
  // points into the current state, which may be replaced during the await below.
  const auto* monitoring = std::get_if<EcoDepositMonitoring>(&state());
  const std::optional<QString> unlockAddress = monitoring && monitoring->deposit.contractType == u"NO_PERMIT"
                                                   ? std::optional(monitoring->deposit.address)
                                                   : std::nullopt;
  // Comes before the unlock, so the stream delivers no further verification while that request is
  // awaited.
  stopMonitoring();
  if (unlockAddress) co_await unlock(*unlockAddress);
  // Emitted after the unlock has been answered, whatever the answer. A verification without an
  // amount shows 0.
  emitState(EcoDepositVerified{verification, verification.amount.value_or(0)});
}

QCoro::Task<void> EcoDepositBloc::unlock(QString address) {
  // A failed unlock changes nothing the user can act on: the deposit stands.
  const Result<void> unlocked = co_await c_.repository->unlockAddress(std::move(address));
  Q_UNUSED(unlocked);
}

// Also runs when nothing is monitored, as on a reset before any start, so the repository's
// stopMonitoring() has to accept a call with no monitor open.
void EcoDepositBloc::stopMonitoring() {
  // Disconnecting comes before the release: the stream is shared, so another owner could keep it
  // alive and sending after the reset.
  if (subscription_) disconnect(subscription_);
  subscription_ = {};
  stream_.reset();
  monitored_.reset();
  c_.repository->stopMonitoring();
}

// Closing ends the monitoring without emitting a state.
void EcoDepositBloc::onClosed() {
  stopMonitoring();
}

}  // namespace qv::wallet
