// Reads arbitrary JSON as exchange wallet records and answers: one wallet (which
// must read back equal from what it writes), the wallets answer, the summary
// answer and a cached grouping (which must write and read back to the same JSON);
// AI investment plans and investments, the deposit currency answers, the
// currency options and the transfer types (records read back equal from what they
// write); transaction history pages (their rows read back equal from what they
// write) and single transactions.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/error/exceptions.h"
#include "core/errors/plain_exception.h"
#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/wallet/data/datasources/wallet_answers.h"
#include "features/wallet/data/models/ai_investment_models.h"
#include "features/wallet/data/models/currency_option_model.h"
#include "features/wallet/data/models/deposit_currency_models.h"
#include "features/wallet/data/models/transaction_models.h"
#include "features/wallet/data/models/transfer_option_model.h"
#include "fuzz_refusals.h"

namespace {

using namespace qv::wallet;

void readWallet(const qv::Json& item) {
  const auto wallet = qv::fuzz::readOrRefused([&] { return WalletModel::fromJson(item); });
  if (!wallet) return;
  (void)wallet->toString();
  if (!(WalletModel::fromJson(wallet->toJson()) == *wallet)) std::abort();
}

void readGroups(const qv::Json& body) {
  const auto groups = qv::fuzz::readOrRefused([&] { return walletGroupsFromJson(body); });
  if (!groups) return;
  const qv::Json written = walletGroupsJson(*groups);
  if (!(walletGroupsJson(walletGroupsFromJson(written)) == written)) std::abort();
}

// A record that reads must read back equal from what it writes.
template <class Model>
void roundTrip(const qv::Json& item) {
  const auto model = qv::fuzz::readOrRefused([&] { return Model::fromJson(item); });
  if (!model) return;
  if (!(Model::fromJson(model->toJson()) == *model)) std::abort();
}

void readInvestment(const qv::Json& item) {
  roundTrip<AiInvestmentModel>(item);
  (void)qv::fuzz::readOrRefused([&] { return AiInvestmentModel::fromJson(item).toEntity(); });
}

void readDepositAnswers(const qv::Json& json) {
  (void)qv::fuzz::readOrRefused([&] { return readAiPlansAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readAiInvestmentsAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readAiInvestmentAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readSpotCurrenciesAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readFuturesCurrencyCodes(json); });
  (void)qv::fuzz::readOrRefused([&] { return readCurrencyOptionsAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readTransferOptionsAnswer(json); });
  try {
    (void)qv::fuzz::readOrRefused([&] { return readEcoCurrencyCodes(json); });
  } catch (const qv::PlainException&) {
    // "No ECO currencies ...": the source's own refusals
  }
}

// The history's readers refuse with its own ServerException.
void readHistory(const qv::Json& json) {
  try {
    const TransactionListModel page = readTransactionsAnswer(json, 1, 20);
    // Every row read must read back equal from what it writes.
    for (const TransactionModel& row : page.items)
      if (!(TransactionModel::fromJson(row.toJson()) == row)) std::abort();
    (void)page.toEntity(QDateTime::fromMSecsSinceEpoch(0));
  } catch (const qv::core_error::ServerException&) {
  }
  try {
    (void)readTransactionAnswer(json).toEntity(QDateTime::fromMSecsSinceEpoch(0));
  } catch (const qv::core_error::ServerException&) {
  }
}

void readDepositRecords(const qv::Json& item) {
  roundTrip<AiInvestmentPlanModel>(item);
  roundTrip<AiInvestmentDurationModel>(item);
  readInvestment(item);
  roundTrip<SpotCurrencyModel>(item);
  roundTrip<FuturesCurrencyModel>(item);
  roundTrip<CurrencyOptionModel>(item);
  roundTrip<TransferOptionModel>(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  qv::Json json;
  try {
    json = wire::readJson(raw, wire::kMaxRestBodyBytes);
  } catch (const std::exception&) {
    return 0;  // too large or too deep: refused before any record sees it
  }
  readWallet(json);
  readDepositRecords(json);
  if (json.is_array()) {
    for (const qv::Json& item : json) {
      readWallet(item);
      readDepositRecords(item);
    }
  }
  readDepositAnswers(json);
  readHistory(json);
  (void)qv::fuzz::readOrRefused([&] { return readWalletsAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readPnlAnswer(json); });
  readGroups(json);
  return 0;
}
