#include "features/support/data/repositories/support_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"

namespace qv {

namespace {

// Awaits a remote call, its errors as failures. The source is held for the whole
// call, so a repository dropped by its caller meanwhile leaves the call intact.
template <class Entity, class Model>
QCoro::Task<Result<Entity>> supportResultOf([[maybe_unused]] std::shared_ptr<SupportRemoteDataSource> remote,
                                            QCoro::Task<Model> call) {
  try {
    Entity value = co_await std::move(call);
    co_return value;
  } catch (...) {
    co_return fail(SupportRepositoryImpl::failureOf(std::current_exception()));
  }
}

template <class Model>
QCoro::Task<Result<void>> supportDoneOf([[maybe_unused]] std::shared_ptr<SupportRemoteDataSource> remote,
                                        QCoro::Task<Model> call) {
  try {
    co_await std::move(call);
    co_return Result<void>{};
  } catch (...) {
    co_return fail(SupportRepositoryImpl::failureOf(std::current_exception()));
  }
}

}  // namespace

SupportRepositoryImpl::SupportRepositoryImpl(std::shared_ptr<SupportRemoteDataSource> remote,
                                             std::shared_ptr<SupportWebSocketDataSource> socket)
    : remote_(std::move(remote)), socket_(std::move(socket)) {}

Failure SupportRepositoryImpl::failureOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ServerException& e) {
    return ServerFailure(e.message());
  } catch (const NetworkException& e) {
    return NetworkFailure(e.message());
  } catch (const std::exception& e) {
    return ServerFailure(exceptionText(e));
  } catch (...) {
    return ServerFailure(QStringLiteral("Unknown error"));
  }
}

QCoro::Task<Result<QList<SupportTicketEntity>>> SupportRepositoryImpl::getSupportTickets(
    int page, std::optional<QString> search, std::optional<TicketStatus> status,
    std::optional<TicketImportance> importance) {
  auto remote = remote_;
  try {
    const auto models = co_await remote->getSupportTickets(page, std::move(search), status, importance);
    co_return QList<SupportTicketEntity>(models.begin(), models.end());
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

QCoro::Task<Result<SupportTicketEntity>> SupportRepositoryImpl::getSupportTicket(QString id) {
  return supportResultOf<SupportTicketEntity>(remote_, remote_->getSupportTicketById(std::move(id)));
}

QCoro::Task<Result<SupportTicketEntity>> SupportRepositoryImpl::getSupportTicketById(QString id) {
  return supportResultOf<SupportTicketEntity>(remote_, remote_->getSupportTicketById(std::move(id)));
}

QCoro::Task<Result<SupportTicketEntity>> SupportRepositoryImpl::createSupportTicket(CreateTicketParams params) {
  return supportResultOf<SupportTicketEntity>(remote_, remote_->createSupportTicket(std::move(params)));
}

QCoro::Task<Result<void>> SupportRepositoryImpl::replyToTicket(ReplyTicketParams params) {
  return supportDoneOf(remote_, remote_->replyToTicket(std::move(params)));
}

QCoro::Task<Result<SupportTicketEntity>> SupportRepositoryImpl::getOrCreateLiveChat() {
  return supportResultOf<SupportTicketEntity>(remote_, remote_->getOrCreateLiveChat());
}

QCoro::Task<Result<void>> SupportRepositoryImpl::sendLiveChatMessage(SendLiveChatMessageParams params) {
  return supportDoneOf(remote_, remote_->sendLiveChatMessage(std::move(params)));
}

QCoro::Task<Result<void>> SupportRepositoryImpl::endLiveChat(QString sessionId) {
  return supportDoneOf(remote_, remote_->endLiveChat(std::move(sessionId)));
}

SupportTicketStream* SupportRepositoryImpl::watchSupportTicket(const QString& id) {
  return socket_->watchTicket(id);
}

}  // namespace qv
