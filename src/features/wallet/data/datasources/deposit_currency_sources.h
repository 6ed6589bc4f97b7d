#pragma once
// The backend's depositable currencies per wallet type, GET
// "/api/finance/currency?action=deposit&walletType=SPOT" (ECO, FUTURES).
//
// SPOT lets ApiClient's AppExceptions through. ECO raises PlainException: its
// three own messages pass, everything else becomes "Failed to load ECO currencies.
// Please try again later.". FUTURES raises PlainException "Failed to fetch FUTURES
// currencies: " followed by the status or the error's text.
//
// Networks, addresses, deposit submission and verification, ECO tokens and the
// ECO deposit monitor have no backend call yet: they throw NotAvailableException.

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

#include "features/wallet/data/models/deposit_currency_models.h"

namespace qv {
class ApiClient;
}

namespace qv::wallet {

class SpotDepositRemoteDataSource {
 public:
  virtual ~SpotDepositRemoteDataSource() = default;
  virtual QCoro::Task<QList<SpotCurrencyModel>> fetchSpotCurrencies() = 0;
  virtual QCoro::Task<QList<SpotNetworkEntity>> fetchSpotNetworks(GetSpotNetworksParams params) = 0;
  virtual QCoro::Task<SpotDepositAddressEntity> generateSpotDepositAddress(GenerateSpotDepositAddressParams params) = 0;
  virtual QCoro::Task<SpotDepositTransactionEntity> createSpotDeposit(CreateSpotDepositParams params) = 0;
  virtual QCoro::Task<SpotDepositTransactionEntity> verifySpotDeposit(VerifySpotDepositParams params) = 0;
};

class SpotDepositRemoteDataSourceImpl : public SpotDepositRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/finance/currency?action=deposit&walletType=SPOT");

  explicit SpotDepositRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QList<SpotCurrencyModel>> fetchSpotCurrencies() override;
  QCoro::Task<QList<SpotNetworkEntity>> fetchSpotNetworks(GetSpotNetworksParams params) override;
  QCoro::Task<SpotDepositAddressEntity> generateSpotDepositAddress(GenerateSpotDepositAddressParams params) override;
  QCoro::Task<SpotDepositTransactionEntity> createSpotDeposit(CreateSpotDepositParams params) override;
  QCoro::Task<SpotDepositTransactionEntity> verifySpotDeposit(VerifySpotDepositParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

// The results an ECO deposit monitor publishes, until it is closed.
class EcoVerificationStream : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool isClosed() const { return closed_; }
  // Publishes a result unless the stream is closed.
  void publish(const EcoDepositVerificationEntity& verification) {
    if (!closed_) emit received(verification);
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    emit finished();
  }

 signals:
  void received(const qv::wallet::EcoDepositVerificationEntity& verification);
  void finished();

 private:
  bool closed_ = false;
};

// The sending side of a monitoring connection.
class EcoMonitoringConnection {
 public:
  virtual ~EcoMonitoringConnection() = default;
  virtual void closeSink() = 0;
};

class EcoDepositRemoteDataSource {
 public:
  virtual ~EcoDepositRemoteDataSource() = default;
  virtual QCoro::Task<QStringList> fetchEcoCurrencies() = 0;
  virtual QCoro::Task<QList<EcoTokenEntity>> fetchEcoTokens(GetEcoTokensParams params) = 0;
  virtual QCoro::Task<EcoDepositAddressEntity> generateEcoAddress(GenerateEcoAddressParams params) = 0;
  // Opens the monitoring connection and gives the stream of its results.
  virtual QCoro::Task<std::shared_ptr<EcoVerificationStream>> startMonitoring(EcoMonitoredDeposit deposit) = 0;
  virtual QCoro::Task<void> unlockAddress(QString address) = 0;
  // Closes the monitoring connection's sending side and the stream, when they exist.
  virtual void dispose() = 0;
};

class EcoDepositRemoteDataSourceImpl : public EcoDepositRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/finance/currency?action=deposit&walletType=ECO");

  explicit EcoDepositRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QStringList> fetchEcoCurrencies() override;
  QCoro::Task<QList<EcoTokenEntity>> fetchEcoTokens(GetEcoTokensParams params) override;
  QCoro::Task<EcoDepositAddressEntity> generateEcoAddress(GenerateEcoAddressParams params) override;
  // No monitoring address is defined: throws NotAvailableException. A monitor
  // must connect only under AppConfig::wsBaseUrl() and pass on only results that
  // name the monitored deposit.
  QCoro::Task<std::shared_ptr<EcoVerificationStream>> startMonitoring(EcoMonitoredDeposit deposit) override;
  QCoro::Task<void> unlockAddress(QString address) override;
  void dispose() override;

 protected:
  // Keeps an opened monitor's connection and stream, for dispose() to close; a
  // monitor still kept is closed first.
  void attachMonitoring(std::shared_ptr<EcoMonitoringConnection> connection,
                        std::shared_ptr<EcoVerificationStream> stream);

 private:
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<EcoMonitoringConnection> connection_;
  std::shared_ptr<EcoVerificationStream> stream_;
};

class FuturesDepositRemoteDataSource {
 public:
  virtual ~FuturesDepositRemoteDataSource() = default;
  virtual QCoro::Task<QStringList> getFuturesCurrencies() = 0;
  virtual QCoro::Task<FuturesDepositAddressEntity> generateFuturesAddress(GenerateFuturesAddressParams params) = 0;
};

class FuturesDepositRemoteDataSourceImpl : public FuturesDepositRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/finance/currency?action=deposit&walletType=FUTURES");

  explicit FuturesDepositRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QStringList> getFuturesCurrencies() override;
  QCoro::Task<FuturesDepositAddressEntity> generateFuturesAddress(GenerateFuturesAddressParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::wallet
