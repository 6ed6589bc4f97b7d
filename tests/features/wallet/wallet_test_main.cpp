/*
 * Hands the wallet test classes to one shared main macro; a new class must be both included and
 * listed here to run.
 */
#include "features/wallet/wallet_bloc_test.h"
#include "features/wallet/wallet_data_test.h"
#include "features/wallet/wallet_deposit_test.h"
#include "features/wallet/wallet_history_test.h"
#include "features/wallet/wallet_records_test.h"
#include "features/wallet/wallet_transfer_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(WalletRecordsTest, WalletDataTest, WalletBlocTest, WalletDepositTest, WalletTransferTest,
                  WalletHistoryTest)
