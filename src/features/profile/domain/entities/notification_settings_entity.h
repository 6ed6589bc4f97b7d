#pragma once

#include <optional>

namespace qv {

// E-mail, SMS and push preferences; none means the backend gave no choice.
struct NotificationSettingsEntity {
  std::optional<bool> email;
  std::optional<bool> sms;
  std::optional<bool> push;

  bool operator==(const NotificationSettingsEntity&) const = default;
};

}  // namespace qv
