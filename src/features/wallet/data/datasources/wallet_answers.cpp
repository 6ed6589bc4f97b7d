/*
 * Checks the shape of a decoded wallet answer and turns it into the wallets grouped by type or the
 * profit-and-loss summary. WalletAnswerError is what the remote source lets through unchanged,
 * while a json::TypeError from here reaches its callers wrapped as an unexpected error.
 */
#include "features/wallet/data/datasources/wallet_answers.h"

namespace qv::wallet {

WalletsByTypeText readWalletsAnswer(const Json& body) {
  const Json* items = json::find(body, "items");
  if (!body.is_object() || !body.contains("items")) throw WalletAnswerError(QStringLiteral("Invalid response format"));
  // An "items" that is there but null ends here, not in the format error above.
  if (!items || !items->is_array()) throw json::TypeError("wallet \"items\" is not a list");
  const QList<WalletType> types = allWalletTypes();
  // One list per type at the same index, so a type without wallets still gets an empty group.
  QList<QList<WalletModel>> lists(types.size());
  for (const Json& item : *items) {
    try {
      WalletModel wallet = WalletModel::fromJson(item);
      lists[types.indexOf(wallet.type)].append(std::move(wallet));
    } catch (const json::TypeError&) {
      // One malformed wallet does not hide the others.
    }
  }
  WalletsByTypeText groups;
  for (qsizetype i = 0; i < types.size(); ++i) groups.insert(walletTypeName(types[i]), lists[i]);
  return groups;
}

WalletPerformance readPnlAnswer(const Json& body) {
  if (!body.is_object()) throw WalletAnswerError(QStringLiteral("Invalid PnL response format"));
  json::nullableArray(body, "chart");  // a chart that is not a list fails the summary
  return WalletPerformance{body};
}

}  // namespace qv::wallet
