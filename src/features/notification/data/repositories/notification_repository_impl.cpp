/*
 * Carries repository calls to the remote and socket data sources and turns what they throw into
 * Failure values. The two request methods await the remote source inside a try block and pass any
 * exception to failureOf, so their callers receive a Result. Closing the socket has no Result and
 * simply awaits the data source.
 */
#include "features/notification/data/repositories/notification_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "features/notification/data/models/notification_list_answer.h"

namespace qv {

NotificationRepositoryImpl::NotificationRepositoryImpl(std::shared_ptr<NotificationRemoteDataSource> remote,
                                                       std::shared_ptr<NotificationWebSocketDataSource> socket)
    : remote_(std::move(remote)), socket_(std::move(socket)) {}

// Rethrows the stored exception so the catch clauses can sort it by type; the pointer must not be
// null. The specific clauses must stay ahead of std::exception.
Failure NotificationRepositoryImpl::failureOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ServerException& e) {
    return ServerFailure(e.message());
  } catch (const NetworkException& e) {  // its connection and time-out kinds too
    return NetworkFailure(e.message());
  } catch (const std::exception& e) {
    return UnknownFailure(errorMessageText(e));
  } catch (...) {
    return UnknownFailure(QStringLiteral("Unknown error"));
  }
}

// The sources are held for the whole call, so a repository dropped meanwhile
// leaves the request's coroutine intact.

QCoro::Task<Result<NotificationsWithStats>> NotificationRepositoryImpl::getNotifications() {
  const auto remote = remote_;
  try {
    const Json answer = co_await remote->getNotifications();
    // Reading happens inside the try, so an answer that cannot be read becomes a failure as well.
    co_return readNotificationListAnswer(answer);
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

QCoro::Task<Result<void>> NotificationRepositoryImpl::markAllNotificationsAsRead() {
  const auto remote = remote_;
  try {
    co_await remote->markAllNotificationsAsRead();
    co_return Result<void>();
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

QCoro::Task<void> NotificationRepositoryImpl::disconnectWebSocket() {
  const auto socket = socket_;
  // An exception thrown here passes on to whoever awaits the task.
  co_await socket->disconnect();
}

}  // namespace qv
