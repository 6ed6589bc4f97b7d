/*
 * Loads the depositable currencies for SPOT, ECO and FUTURES, each with its own way of reporting
 * failure. SPOT passes errors on untouched, while ECO and FUTURES catch them, choose a text and
 * throw it once the handler has ended. The remaining backend operations only throw
 * NotAvailableException. The ECO source can also hold one monitoring connection with its stream,
 * which attachMonitoring() stores and dispose() closes.
 */
#include "features/wallet/data/datasources/deposit_currency_sources.h"

#include "core/errors/exception_text.h"
#include "core/errors/plain_exception.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"

namespace qv::wallet {

namespace {

const QString kEcoFailed = QStringLiteral("Failed to load ECO currencies. Please try again later.");
// Ends in a colon and a space because a status number or an error text is appended to it.
const QString kFuturesFailed = QStringLiteral("Failed to fetch FUTURES currencies: ");

// The ECO messages meant for the user; any other error gets the general wording.
bool isEcoUserMessage(const QString& text) {
  // Matches are case-sensitive substrings. "No valid ECO currencies" needs its own test, since "No
  // ECO currencies" does not occur in it.
  return text.contains(QStringLiteral("No ECO currencies")) || text.contains(QStringLiteral("not available")) ||
         text.contains(QStringLiteral("No valid ECO currencies"));
}

// Both conditions must hold: a 201 with data counts as no body, while a 200 carrying an empty list
// counts as one and goes on to the reader.
bool hasBody(const ApiResponse& response) {
  return response.status == 200 && !response.data.is_null();
}

// The FUTURES status failure, passed on as it is.
class FuturesStatusError : public PlainException {
 public:
  using PlainException::PlainException;
};

}  // namespace

QCoro::Task<QList<SpotCurrencyModel>> SpotDepositRemoteDataSourceImpl::fetchSpotCurrencies() {
  // Nothing is caught here, so errors from the reader reach the caller as well as those from the
  // request.
  const ApiResponse response = co_await api_->get(kPath);
  co_return readSpotCurrenciesAnswer(response.data);
}

QCoro::Task<QList<SpotNetworkEntity>> SpotDepositRemoteDataSourceImpl::fetchSpotNetworks(GetSpotNetworksParams) {
  throw NotAvailableException(QStringLiteral("SPOT deposit networks"));
  // Never reached, but the co_return makes this function a coroutine: the exception is kept in the
  // task and rethrown where the caller awaits it, instead of leaving the call itself. The other
  // unavailable operations below use the same form.
  co_return {};
}

QCoro::Task<SpotDepositAddressEntity> SpotDepositRemoteDataSourceImpl::generateSpotDepositAddress(
    GenerateSpotDepositAddressParams) {
  throw NotAvailableException(QStringLiteral("SPOT deposit addresses"));
  co_return {};
}

QCoro::Task<SpotDepositTransactionEntity> SpotDepositRemoteDataSourceImpl::createSpotDeposit(CreateSpotDepositParams) {
  throw NotAvailableException(QStringLiteral("SPOT deposit submission"));
  co_return {};
}

QCoro::Task<SpotDepositTransactionEntity> SpotDepositRemoteDataSourceImpl::verifySpotDeposit(VerifySpotDepositParams) {
  throw NotAvailableException(QStringLiteral("SPOT deposit verification"));
  co_return {};
}

QCoro::Task<QStringList> EcoDepositRemoteDataSourceImpl::fetchEcoCurrencies() {
  std::optional<QString> failure;
  try {
    const ApiResponse response = co_await api_->get(kPath);
    // This text holds none of the phrases isEcoUserMessage() looks for, so the handler below
    // replaces it with kEcoFailed.
    if (!hasBody(response))
      throw PlainException(QStringLiteral("Unable to load ECO currencies. Please try again later."));
    co_return readEcoCurrencyCodes(response.data);
  } catch (const std::exception& e) {
    // A bare throw passes on the original exception object, with its type and message intact.
    if (isEcoUserMessage(errorMessageText(e))) throw;
    failure = kEcoFailed;
  }
  // The try block either returns or ends in the handler, which rethrows or sets the text, so
  // failure holds a value here.
  throw PlainException(*failure);
}

QCoro::Task<QList<EcoTokenEntity>> EcoDepositRemoteDataSourceImpl::fetchEcoTokens(GetEcoTokensParams) {
  throw NotAvailableException(QStringLiteral("ECO deposit tokens"));
  co_return {};
}

QCoro::Task<EcoDepositAddressEntity> EcoDepositRemoteDataSourceImpl::generateEcoAddress(GenerateEcoAddressParams) {
  throw NotAvailableException(QStringLiteral("ECO deposit addresses"));
  co_return {};
}

QCoro::Task<std::shared_ptr<EcoVerificationStream>> EcoDepositRemoteDataSourceImpl::startMonitoring(
    EcoMonitoredDeposit) {
  throw NotAvailableException(QStringLiteral("ECO deposit monitoring"));
  co_return std::shared_ptr<EcoVerificationStream>();
}

QCoro::Task<void> EcoDepositRemoteDataSourceImpl::unlockAddress(QString) {
  throw NotAvailableException(QStringLiteral("ECO deposit address unlocking"));
  co_return;
}

// The sending side closes before the stream announces its end. Both pointers stay set, so a second
// call reaches closeSink() again, while the stream ignores a repeated close().
void EcoDepositRemoteDataSourceImpl::dispose() {
  if (connection_) connection_->closeSink();
  if (stream_) stream_->close();
}

// Attaching the pair already held skips dispose(), which would otherwise close the very monitor
// being kept.
void EcoDepositRemoteDataSourceImpl::attachMonitoring(std::shared_ptr<EcoMonitoringConnection> connection,
                                                      std::shared_ptr<EcoVerificationStream> stream) {
  // One monitor at a time: a former one would otherwise stay open where
  // dispose() can no longer reach it.
  if (connection_ != connection || stream_ != stream) dispose();
  connection_ = std::move(connection);
  stream_ = std::move(stream);
}

QCoro::Task<QStringList> FuturesDepositRemoteDataSourceImpl::getFuturesCurrencies() {
  std::optional<QString> failure;
  try {
    const ApiResponse response = co_await api_->get(kPath);
    // A 204, for example, gives "Failed to fetch FUTURES currencies: 204".
    if (!hasBody(response)) throw FuturesStatusError(kFuturesFailed + QString::number(response.status));
    co_return readFuturesCurrencyCodes(response.data);
  } catch (const FuturesStatusError&) {
    // The message already carries the prefix; without this clause the general handler below would
    // add it a second time.
    throw;
  } catch (const std::exception& e) {
    failure = kFuturesFailed + errorMessageText(e);
  }
  throw PlainException(*failure);
}

QCoro::Task<FuturesDepositAddressEntity> FuturesDepositRemoteDataSourceImpl::generateFuturesAddress(
    GenerateFuturesAddressParams) {
  throw NotAvailableException(QStringLiteral("FUTURES deposit addresses"));
  co_return {};
}

}  // namespace qv::wallet
