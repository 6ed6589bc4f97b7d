/*
 * Reads the fiat deposit currencies from the backend and looks up wallet balances. The currency
 * request goes straight through ApiClient, whereas a balance is found through a
 * WalletRemoteDataSource built on the same client. The payment operations and the price lookup
 * throw NotAvailableException when awaited, so no placeholder result ever reaches a caller.
 */
#include "features/wallet/data/datasources/fiat_deposit_sources.h"

#include <QUrlQuery>

#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"

namespace qv::wallet {

QCoro::Task<QList<CurrencyOptionModel>> DepositRemoteDataSourceImpl::getCurrencyOptions(GetCurrencyOptionsParams) {
  // The parameter object is unnamed and unused: each call sends the same two filters, whatever the
  // caller passes.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("action"), QStringLiteral("deposit"));
  query.addQueryItem(QStringLiteral("walletType"), QStringLiteral("FIAT"));
  const ApiResponse response = co_await api_->get(kPath, std::move(query));
  // Reader errors are not caught, so an unreadable answer stays distinct from an empty currency
  // list.
  co_return readCurrencyOptionsAnswer(response.data);
}

QCoro::Task<DepositMethodsResult> DepositRemoteDataSourceImpl::getDepositMethods(GetDepositMethodsParams) {
  throw NotAvailableException(QStringLiteral("Deposit methods"));
  // Unreachable, yet needed: the co_return turns the function into a coroutine, so the exception
  // surfaces at the caller's co_await. The payment calls below rely on this too.
  co_return DepositMethodsResult();
}

QCoro::Task<DepositTransactionEntity> DepositRemoteDataSourceImpl::createFiatDeposit(CreateFiatDepositParams) {
  throw NotAvailableException(QStringLiteral("Fiat deposit"));
  co_return DepositTransactionEntity();
}

QCoro::Task<PaymentSessionEntity> DepositRemoteDataSourceImpl::createStripePaymentIntent(
    CreateStripePaymentIntentParams) {
  throw NotAvailableException(QStringLiteral("Stripe payment intent"));
  co_return PaymentSessionEntity();
}

QCoro::Task<DepositTransactionEntity> DepositRemoteDataSourceImpl::verifyStripePayment(VerifyStripePaymentParams) {
  throw NotAvailableException(QStringLiteral("Stripe payment verification"));
  co_return DepositTransactionEntity();
}

QCoro::Task<PaymentSessionEntity> DepositRemoteDataSourceImpl::createPayPalOrder(CreatePayPalOrderParams) {
  throw NotAvailableException(QStringLiteral("PayPal order"));
  co_return PaymentSessionEntity();
}

QCoro::Task<DepositTransactionEntity> DepositRemoteDataSourceImpl::verifyPayPalPayment(VerifyPayPalPaymentParams) {
  throw NotAvailableException(QStringLiteral("PayPal payment verification"));
  co_return DepositTransactionEntity();
}

// Defined here because make_shared needs the complete WalletRemoteDataSource, which the header
// only forward-declares.
CurrencyPriceRemoteDataSourceImpl::CurrencyPriceRemoteDataSourceImpl(std::shared_ptr<ApiClient> api)
    : wallets_(std::make_shared<WalletRemoteDataSource>(std::move(api))) {}

QCoro::Task<double> CurrencyPriceRemoteDataSourceImpl::getCurrencyPrice(GetCurrencyPriceParams) {
  throw NotAvailableException(QStringLiteral("Currency price"));
  // The zero is never delivered, so callers cannot mistake a missing price for a price of 0.
  co_return 0.0;
}

QCoro::Task<double> CurrencyPriceRemoteDataSourceImpl::getWalletBalance(GetCurrencyWalletBalanceParams params) {
  // The wallet type arrives as text and is parsed before the lookup starts. params lives in this
  // coroutine's frame and so lasts until the awaited task is done.
  auto task = walletBalanceOf(wallets_, parseWalletType(params.walletType), params.currency);
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
