#pragma once
// The notification preferences page's state: three switches and the save status.

#include <QString>
#include <optional>

namespace qv {

enum class NotificationSettingsStatus { initial, ready, saving, success, error };

struct NotificationSettingsState {
  bool email = true;
  bool sms = false;
  bool push = true;
  NotificationSettingsStatus status = NotificationSettingsStatus::initial;
  std::optional<QString> errorMessage;

  // Unnamed fields keep their values, except the error message, which is cleared
  // unless given: every change that is not an error clears it.
  struct Changes {
    std::optional<bool> email;
    std::optional<bool> sms;
    std::optional<bool> push;
    std::optional<NotificationSettingsStatus> status;
    std::optional<QString> errorMessage;
  };
  NotificationSettingsState copyWith(Changes changes) const {
    return {changes.email.value_or(email), changes.sms.value_or(sms), changes.push.value_or(push),
            changes.status.value_or(status), std::move(changes.errorMessage)};
  }

  bool operator==(const NotificationSettingsState&) const = default;
};

}  // namespace qv
