/*
 * Turns events into changes of the held lists, figures and connection flag, and emits states to
 * match. handle() picks one step by the event's type; loading and marking all read wait for a use
 * case, while pushed batches and connection changes are applied without waiting. A use case that
 * returns an error leaves the members as they were, so the error state still carries the last
 * lists. loaded(), error() and inProgress() copy the members at the moment of the call, so a step
 * must update them before it emits.
 */
#include "features/notification/presentation/notification_bloc.h"

#include <QPointer>
#include <QSet>

#include "features/notification/data/models/notification_model.h"

namespace qv {

namespace {

const QString kMarkingAllRead = QStringLiteral("Marking all notifications as read...");
const QString kAllMarkedRead = QStringLiteral("All notifications marked as read");
const QString kDeletingAll = QStringLiteral("Deleting all notifications...");
const QString kAllDeleted = QStringLiteral("All notifications deleted");
const QString kMarkingUnread = QStringLiteral("Marking notification as unread...");
const QString kMarkingRead = QStringLiteral("Marking notification as read...");
const QString kDeleting = QStringLiteral("Deleting notification...");

// Pauses between the in-progress state and the closing one; no request runs during them.
constexpr qint64 kMarkUnreadWaitMs = 500;
constexpr qint64 kDeleteAllWaitMs = 1000;

// Every item must read as a record, or none is taken.
template <class Model, class Entity>
QList<Entity> readAllOrThrow(const Json& items) {
  if (!items.is_array()) throw FormatException(QStringLiteral("Expected a list"));
  QList<Entity> out;
  out.reserve(static_cast<qsizetype>(items.size()));
  // `out` is local, so a throw discards what was already read: with three items and the third
  // unreadable, the caller gets none of them.
  for (const Json& item : items) out.append(Model::fromJson(item));
  return out;
}

}  // namespace

// The initialisers follow the header's declaration order, markAllRead_ before markRead_, though
// the parameters come the other way round. The clock is held by reference and must outlive the
// holder.
NotificationBloc::NotificationBloc(std::shared_ptr<NotificationRepository> repository,
                                   std::shared_ptr<GetNotificationsUseCase> getNotifications,
                                   std::shared_ptr<MarkNotificationReadUseCase> markRead,
                                   std::shared_ptr<MarkAllNotificationsReadUseCase> markAllRead,
                                   std::shared_ptr<DeleteNotificationUseCase> deleteNotification,
                                   std::shared_ptr<ConnectWebSocketUseCase> connectWebSocket, Clock& clock)
    : Bloc(NotificationInitial{}),
      repository_(std::move(repository)),
      getNotifications_(std::move(getNotifications)),
      markAllRead_(std::move(markAllRead)),
      markRead_(std::move(markRead)),
      deleteNotification_(std::move(deleteNotification)),
      connectWebSocket_(std::move(connectWebSocket)),
      clock_(clock) {}

NotificationLoaded NotificationBloc::loaded(bool refreshing) const {
  return NotificationLoaded{notifications_, announcements_, stats_, isConnected_, refreshing};
}

NotificationError NotificationBloc::error(QString message) const {
  return NotificationError{std::move(message), notifications_, announcements_, stats_, isConnected_};
}

NotificationActionInProgress NotificationBloc::inProgress(QString message) const {
  return NotificationActionInProgress{notifications_, announcements_, stats_, isConnected_, std::move(message)};
}

// The event is taken by value, so it lives in the coroutine's frame and the pointers from get_if
// stay valid for the whole branch.
QCoro::Task<void> NotificationBloc::handle(NotificationEvent event) {
  if (std::holds_alternative<NotificationStartListening>(event)) {
    co_return;  // see the class comment
  } else if (std::holds_alternative<NotificationStopListening>(event)) {
    co_await stopListening();
  } else if (std::holds_alternative<NotificationLoadInitial>(event) ||
             std::holds_alternative<NotificationLoadRequested>(event)) {
    // This state has no lists, so what was shown is gone from the state until fetch() emits; the
    // members still hold it.
    emitState(NotificationLoading{});
    co_await fetch();
  } else if (std::holds_alternative<NotificationRefresh>(event)) {
    // Unlike a load, a refresh keeps the present lists in the state, with the refreshing flag set,
    // while the request runs.
    emitState(loaded(true));
    co_await fetch();
  } else if (std::holds_alternative<NotificationMarkAllAsRead>(event) ||
             std::holds_alternative<NotificationMarkAllReadRequested>(event)) {
    co_await markAllRead();
  } else if (std::holds_alternative<NotificationMarkAsRead>(event) ||
             std::holds_alternative<NotificationMarkReadRequested>(event)) {
    co_await waitThenShowList(kMarkingRead, 0);
  } else if (std::holds_alternative<NotificationMarkUnreadRequested>(event)) {
    co_await waitThenShowList(kMarkingUnread, kMarkUnreadWaitMs);
  } else if (std::holds_alternative<NotificationDelete>(event) ||
             std::holds_alternative<NotificationDeleteRequested>(event)) {
    co_await waitThenShowList(kDeleting, 0);
  } else if (std::holds_alternative<NotificationDeleteAllRequested>(event)) {
    co_await deleteAll();
  } else if (const auto* e = std::get_if<NotificationNewReceived>(&event)) {
    receiveNotifications(e->notifications);
  } else if (const auto* e = std::get_if<AnnouncementNewReceived>(&event)) {
    receiveAnnouncements(e->announcements);
  } else if (const auto* e = std::get_if<NotificationWebSocketStatusChanged>(&event)) {
    connectionChanged(e->isConnected);
  }
}

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

QCoro::Task<void> NotificationBloc::fetch() {
  // The local reference keeps the use case alive for as long as its call runs.
  const auto useCase = getNotifications_;
  Result<NotificationsWithStats> result = co_await useCase->call(NoParams{});
  if (!result) {
    emitState(error(result.error().message()));
    co_return;
  }
  // Only the notifications and their figures are replaced; announcements come from pushed batches
  // alone. Both members are set before loaded(false) copies them and ends the refreshing flag.
  notifications_ = std::move(result->notifications);
  stats_ = result->stats;
  emitState(loaded(false));
}

QCoro::Task<void> NotificationBloc::markAllRead() {
  emitState(inProgress(kMarkingAllRead));
  const auto useCase = markAllRead_;
  const Result<void> result = co_await useCase->call(NoParams{});
  if (!result) {
    emitState(error(result.error().message()));
    co_return;
  }
  // Reached only after the request succeeded; the held entries are then rewritten in place,
  // without a new fetch.
  for (auto& n : notifications_) n = n.copyWith(true);
  emitState(NotificationActionSuccess{kAllMarkedRead, notifications_, announcements_, stats_, isConnected_});
}

// With a wait of 0 the two states follow each other directly. The closing state is built after the
// wait, so it shows the lists as they are then.
QCoro::Task<void> NotificationBloc::waitThenShowList(QString message, qint64 waitMs) {
  emitState(inProgress(std::move(message)));
  if (waitMs > 0) {
    Clock& clock = clock_;
    co_await clock.delay(waitMs);
  }
  emitState(loaded(false));
}

QCoro::Task<void> NotificationBloc::deleteAll() {
  emitState(inProgress(kDeletingAll));
  Clock& clock = clock_;
  co_await clock.delay(kDeleteAllWaitMs);
  // Local only: the server keeps them, and the next load brings them back. The
  // held figures stay as they were; the state shows zero.
  notifications_.clear();
  emitState(NotificationActionSuccess{kAllDeleted, {}, announcements_, NotificationStats{}, isConnected_});
}

// Merges a pushed batch in front of the held list by id. With a and b held and b and c pushed,
// only c is new and the list becomes c, a, b; the held copy of b stays.
void NotificationBloc::receiveNotifications(const Json& items) {
  QList<NotificationEntity> pushed;
  try {
    pushed = readAllOrThrow<NotificationModel, NotificationEntity>(items);
  } catch (const std::exception&) {
    return;  // one unreadable item drops the batch
  }
  QSet<QString> known;
  for (const auto& n : notifications_) known.insert(n.id);
  QList<NotificationEntity> fresh;
  for (auto& n : pushed) {
    if (!known.contains(n.id)) fresh.append(std::move(n));
  }
  // A batch with nothing new, an empty one included, emits no state.
  if (fresh.isEmpty()) return;
  fresh.append(notifications_);
  notifications_ = std::move(fresh);
  emitState(loaded(false));
}

// Replaces the held announcements instead of merging, so an empty batch clears them. The
// assignment happens only once the whole batch was read; a failed one leaves the old list and
// emits nothing.
void NotificationBloc::receiveAnnouncements(const Json& items) {
  try {
    announcements_ = readAllOrThrow<AnnouncementModel, AnnouncementEntity>(items);
  } catch (const std::exception&) {
    return;
  }
  emitState(loaded(false));
}

// Copying the shown state, rather than calling loaded(), keeps its refreshing flag: a connection
// change during a refresh must not end it.
void NotificationBloc::connectionChanged(bool connected) {
  isConnected_ = connected;
  // Other states keep their flag; the next one emitted carries the new value.
  if (const auto* shown = std::get_if<NotificationLoaded>(&state())) emitState(shown->copyWith(connected));
}

// The flag is cleared only once the disconnect has finished.
QCoro::Task<void> NotificationBloc::stopListening() {
  const auto repository = repository_;
  co_await repository->disconnectWebSocket();
  isConnected_ = false;
  emitState(loaded(false));
}

// Runs outside handle(), so the holder may be destroyed during the wait. The local repository
// reference keeps the call going, and `self` turns null in that case, which skips close().
QCoro::Task<void> NotificationBloc::closeAndDisconnect() {
  QPointer<NotificationBloc> self(this);
  const auto repository = repository_;
  co_await repository->disconnectWebSocket();
  if (self) close();
}

}  // namespace qv
