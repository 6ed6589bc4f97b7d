/*
 * Fetches AI investment plans and investments, and creates new ones, over the shared ApiClient.
 * Both list calls go through one template that separates a failed request from an unreadable
 * answer, while creation posts directly and reads the one investment sent back.
 */
#include "features/wallet/data/datasources/ai_investment_remote_data_source.h"

#include "core/network/api_client.h"

namespace qv::wallet {

namespace {

// The list the answer holds; an answer that does not read counts as none.
template <class T, class Read>
QCoro::Task<QList<T>> readList(std::shared_ptr<ApiClient> api, QString path, Read read) {
  // Awaited outside the try, so a failed request reaches the caller; only a json::TypeError from
  // the reader turns into an empty list.
  const ApiResponse response = co_await api->get(std::move(path));
  try {
    co_return read(response.data);
  } catch (const json::TypeError&) {
    co_return QList<T>();
  }
}

}  // namespace

QCoro::Task<QList<AiInvestmentPlanModel>> AiInvestmentRemoteDataSourceImpl::getAiInvestmentPlans() {
  auto task = readList<AiInvestmentPlanModel>(api_, kPlansPath, &readAiPlansAnswer);
  co_return co_await std::move(task);
}

QCoro::Task<QList<AiInvestmentModel>> AiInvestmentRemoteDataSourceImpl::getUserAiInvestments() {
  auto task = readList<AiInvestmentModel>(api_, kInvestmentsPath, &readAiInvestmentsAnswer);
  co_return co_await std::move(task);
}

QCoro::Task<AiInvestmentModel> AiInvestmentRemoteDataSourceImpl::createAiInvestment(CreateAiInvestmentParams params) {
  const Json body{{"planId", json::toStd(params.planId)},
                  {"durationId", json::toStd(params.durationId)},
                  {"amount", params.amount},
                  {"symbol", json::toStd(params.symbol)}};
  const ApiResponse response = co_await api_->post(kInvestmentsPath, body);
  // A json::TypeError here follows an answered POST, so it does not prove that no investment was
  // created.
  co_return readAiInvestmentAnswer(response.data);
}

}  // namespace qv::wallet
