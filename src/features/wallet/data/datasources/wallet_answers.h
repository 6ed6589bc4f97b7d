#pragma once
// The readers of the wallet answers (status 200): the wallets grouped by type and
// the profit-and-loss summary.

#include "core/errors/exceptions.h"
#include "features/wallet/data/models/wallet_model.h"

namespace qv::wallet {

// A fault of the answer itself ("Invalid response format"), which the source
// passes on as it is; any other failure becomes an unexpected error.
class WalletAnswerError : public ServerException {
 public:
  using ServerException::ServerException;
};

// {"items": [...]}: the four type groups in order, a wallet that does not read
// left out. WalletAnswerError "Invalid response format" for a body that is not an
// object with "items"; json::TypeError when "items" is not a list.
WalletsByTypeText readWalletsAnswer(const Json& body);
// The summary object unchanged. WalletAnswerError "Invalid PnL response format"
// for a body that is not an object; json::TypeError for a "chart" that is neither
// null nor a list.
WalletPerformance readPnlAnswer(const Json& body);

}  // namespace qv::wallet
