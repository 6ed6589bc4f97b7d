// Reads arbitrary JSON as exchange wallet records and answers: one wallet (which
// must read back equal from what it writes), the wallets answer, the summary
// answer and a cached grouping (which must write and read back to the same JSON).

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/wallet/data/datasources/wallet_answers.h"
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
  if (json.is_array()) {
    for (const qv::Json& item : json) readWallet(item);
  }
  (void)qv::fuzz::readOrRefused([&] { return readWalletsAnswer(json); });
  (void)qv::fuzz::readOrRefused([&] { return readPnlAnswer(json); });
  readGroups(json);
  return 0;
}
