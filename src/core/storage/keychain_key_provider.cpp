#include "core/storage/keychain_key_provider.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <chrono>

namespace qv {

namespace {

// A keyring that does not answer within this time counts as unreachable.
constexpr std::chrono::milliseconds kKeyringWait{10000};

// Runs `job`; answers false when the keyring did not answer in time. The job is
// deleted after it finished (late jobs delete themselves when they finish).
QCoro::Task<bool> runJob(QKeychain::Job* job) {
  job->setAutoDelete(false);
  // Never let QtKeychain fall back to a clear-text file.
  job->setInsecureFallback(false);
  job->start();
  auto finished = co_await qCoro(job, &QKeychain::Job::finished, kKeyringWait);
  if (!finished) {
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    co_return false;
  }
  co_return true;
}

}  // namespace

KeychainKeyProvider::KeychainKeyProvider(QString service, QString entry)
    : service_(std::move(service)), entry_(std::move(entry)) {}

QCoro::Task<StoreKeyProvider::Lookup> KeychainKeyProvider::readKey() {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(entry_);
  if (!co_await runJob(job)) co_return Lookup{};
  Lookup lookup;
  if (job->error() == QKeychain::NoError) lookup = {Status::found, job->binaryData()};
  if (job->error() == QKeychain::EntryNotFound) lookup = {Status::missing, {}};
  job->deleteLater();
  co_return lookup;
}

QCoro::Task<bool> KeychainKeyProvider::writeKey(QByteArray key) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(entry_);
  job->setBinaryData(key);
  if (!co_await runJob(job)) co_return false;
  const bool kept = job->error() == QKeychain::NoError;
  job->deleteLater();
  co_return kept;
}

}  // namespace qv
