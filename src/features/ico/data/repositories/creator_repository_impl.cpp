/*
 * Runs the token creator's remote calls behind a connectivity check and hands back a Result
 * instead of letting exceptions out. Each method packs one data source call into a std::function,
 * and repoCall decides whether it runs and how an error maps to a failure. Token and investor
 * answers arrive as models and become entities inside that call, so a conversion error is mapped
 * like a fetch error. Launch plans, statistics, performance and team members already arrive in
 * domain form and pass through unchanged.
 */
#include "features/ico/data/repositories/creator_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/ico/data/datasources/creator_remote_data_source.h"

namespace qv::ico {

namespace {

// Takes the entity type from the model's own toEntity(), so the helpers below need no second
// template argument. The model is const here, so toEntity() must be a const method.
template <class Model>
using CreatorEntityOf = decltype(std::declval<const Model&>().toEntity());

// The models a data source call gives, as entities in their order.
template <class Model>
QCoro::Task<QList<CreatorEntityOf<Model>>> creatorEntities(QCoro::Task<QList<Model>> fetch) {
  // An error of the fetch is rethrown at this await, before there is a list to return.
  const QList<Model> models = co_await std::move(fetch);
  QList<CreatorEntityOf<Model>> entities;
  entities.reserve(models.size());
  // One model whose toEntity() throws fails the whole list; no shortened list is returned.
  for (const Model& model : models) entities.append(model.toEntity());
  co_return entities;
}

template <class Model>
QCoro::Task<CreatorEntityOf<Model>> creatorEntity(QCoro::Task<Model> fetch) {
  const Model model = co_await std::move(fetch);
  co_return model.toEntity();
}

// The call through the creator's mapping, the network asked first.
template <class T>
QCoro::Task<Result<T>> creatorCall(std::shared_ptr<NetworkInfo> network, std::function<QCoro::Task<T>()> call) {
  // Being a coroutine, this function keeps `network` in its frame until the await ends. repoCall
  // gets only the raw pointer, so returning its task directly would drop this reference while the
  // check may still be running.
  auto task = repoCall<T>(FailureMapping::serverUnknown(), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

}  // namespace

CreatorRepositoryImpl::CreatorRepositoryImpl(std::shared_ptr<CreatorRemoteDataSource> remote,
                                             std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), network_(std::move(network)) {}

QCoro::Task<Result<QList<CreatorTokenEntity>>> CreatorRepositoryImpl::getTokens() {
  // The closure takes a shared_ptr copy rather than `this`, so a task still waiting does not
  // depend on the repository staying alive. The other methods follow the same pattern.
  auto remote = remote_;
  std::function<QCoro::Task<QList<CreatorTokenEntity>>()> call = [remote] {
    return creatorEntities(remote->getTokens());
  };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<CreatorTokenEntity>> CreatorRepositoryImpl::launchToken(CreatorLaunchData data) {
  auto remote = remote_;
  // `data` is captured by value because this method is no coroutine: its parameters are gone once
  // it returns the task, which may still be waiting for the network check.
  std::function<QCoro::Task<CreatorTokenEntity>()> call = [remote, data] {
    return creatorEntity(remote->launchToken(data));
  };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<QList<CreatorInvestorEntity>>> CreatorRepositoryImpl::getInvestors(GetInvestorsParams params) {
  auto remote = remote_;
  std::function<QCoro::Task<QList<CreatorInvestorEntity>>()> call = [remote, params] {
    return creatorEntities(remote->getInvestors(params));
  };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<QList<CreatorRecord>>> CreatorRepositoryImpl::getLaunchPlans() {
  auto remote = remote_;
  std::function<QCoro::Task<QList<CreatorRecord>>()> call = [remote] { return remote->getLaunchPlans(); };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<CreatorRecord>> CreatorRepositoryImpl::getCreatorStats() {
  auto remote = remote_;
  std::function<QCoro::Task<CreatorRecord>()> call = [remote] { return remote->getCreatorStats(); };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<CreatorRecord>> CreatorRepositoryImpl::getCreatorPerformance() {
  auto remote = remote_;
  std::function<QCoro::Task<CreatorRecord>()> call = [remote] { return remote->getCreatorPerformance(); };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<QList<IcoTeamMemberEntity>>> CreatorRepositoryImpl::getTeamMembers(QString offeringId) {
  auto remote = remote_;
  // The data source already gives entities here, so creatorEntities is not needed.
  std::function<QCoro::Task<QList<IcoTeamMemberEntity>>()> call = [remote, offeringId] {
    return remote->getTeamMembers(offeringId);
  };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<IcoTeamMemberEntity>> CreatorRepositoryImpl::addTeamMember(CreatorTeamMemberParams params) {
  auto remote = remote_;
  std::function<QCoro::Task<IcoTeamMemberEntity>()> call = [remote, params] { return remote->addTeamMember(params); };
  return creatorCall(network_, std::move(call));
}

QCoro::Task<Result<IcoTeamMemberEntity>> CreatorRepositoryImpl::updateTeamMember(CreatorTeamMemberParams params) {
  auto remote = remote_;
  std::function<QCoro::Task<IcoTeamMemberEntity>()> call = [remote, params] {
    return remote->updateTeamMember(params);
  };
  return creatorCall(network_, std::move(call));
}

CreatorInvestorRepositoryImpl::CreatorInvestorRepositoryImpl(std::shared_ptr<CreatorInvestorRemoteDataSource> remote,
                                                             std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), network_(std::move(network)) {}

QCoro::Task<Result<QList<CreatorInvestorEntity>>> CreatorInvestorRepositoryImpl::getInvestors(qint64 page,
                                                                                              qint64 limit) {
  auto remote = remote_;
  std::function<QCoro::Task<QList<CreatorInvestorEntity>>()> call = [remote, page, limit] {
    return creatorEntities(remote->getInvestors(page, limit));
  };
  // This method is itself a coroutine, so the local copy lives in its frame and keeps NetworkInfo
  // alive across the await, even if the repository is destroyed meanwhile.
  auto network = network_;
  // The mapping differs from creatorCall, which is fixed to serverUnknown(), so repoCall is used
  // directly here.
  auto task = repoCall<QList<CreatorInvestorEntity>>(FailureMapping::serverOnly(), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

}  // namespace qv::ico
