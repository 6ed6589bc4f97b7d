#pragma once
// Events of the notification list's state holder; all compare by value.

#include <variant>

#include "core/json/json_reader.h"

namespace qv {

// Has no handler: the notification feed already holds the user's one socket (see NotificationBloc).
struct NotificationStartListening {
  bool operator==(const NotificationStartListening&) const = default;
};
struct NotificationStopListening {
  bool operator==(const NotificationStopListening&) const = default;
};
struct NotificationLoadInitial {
  bool operator==(const NotificationLoadInitial&) const = default;
};
struct NotificationLoadRequested {
  bool operator==(const NotificationLoadRequested&) const = default;
};
struct NotificationRefresh {
  bool operator==(const NotificationRefresh&) const = default;
};
// The single-notification events name no notification: see NotificationBloc.
struct NotificationMarkAsRead {
  bool operator==(const NotificationMarkAsRead&) const = default;
};
struct NotificationMarkAllAsRead {
  bool operator==(const NotificationMarkAllAsRead&) const = default;
};
struct NotificationMarkAllReadRequested {
  bool operator==(const NotificationMarkAllReadRequested&) const = default;
};
struct NotificationMarkReadRequested {
  bool operator==(const NotificationMarkReadRequested&) const = default;
};
struct NotificationMarkUnreadRequested {
  bool operator==(const NotificationMarkUnreadRequested&) const = default;
};
struct NotificationDelete {
  bool operator==(const NotificationDelete&) const = default;
};
struct NotificationDeleteRequested {
  bool operator==(const NotificationDeleteRequested&) const = default;
};
struct NotificationDeleteAllRequested {
  bool operator==(const NotificationDeleteAllRequested&) const = default;
};
// A pushed batch as the socket delivers it: a list of raw notification objects.
struct NotificationNewReceived {
  Json notifications = Json::array();
  bool operator==(const NotificationNewReceived&) const = default;
};
// A pushed batch of raw announcement objects.
struct AnnouncementNewReceived {
  Json announcements = Json::array();
  bool operator==(const AnnouncementNewReceived&) const = default;
};
struct NotificationWebSocketStatusChanged {
  bool isConnected = false;
  bool operator==(const NotificationWebSocketStatusChanged&) const = default;
};

using NotificationEvent =
    std::variant<NotificationStartListening, NotificationStopListening, NotificationLoadInitial,
                 NotificationLoadRequested, NotificationRefresh, NotificationMarkAsRead, NotificationMarkAllAsRead,
                 NotificationMarkAllReadRequested, NotificationMarkReadRequested, NotificationMarkUnreadRequested,
                 NotificationDelete, NotificationDeleteRequested, NotificationDeleteAllRequested,
                 NotificationNewReceived, AnnouncementNewReceived, NotificationWebSocketStatusChanged>;

}  // namespace qv
