#pragma once
// The notification preferences page: e-mail, SMS and push switches saved into
// the profile with "Save". It owns a new NotificationSettingsCubit, started
// from the current profile; nothing is sent before "Save".

#include <QWidget>
#include <array>
#include <memory>

namespace qv {

class BusyButton;
class NotificationSettingsCubit;
class BackAppBar;
class ProfileSwitchItem;

class NotificationsPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kSaved = QStringLiteral("Notification settings saved!");
  static inline const QString kSaveFailed = QStringLiteral("Failed to save");

  explicit NotificationsPage(std::shared_ptr<NotificationSettingsCubit> cubit, QWidget* parent = nullptr);
  ~NotificationsPage() override;

  NotificationSettingsCubit* cubit() const { return cubit_.get(); }
  BackAppBar* appBar() const { return appBar_; }
  BusyButton* saveButton() const { return save_; }
  // E-mail, SMS and push, in that order.
  ProfileSwitchItem* row(int index) const { return rows_.at(std::size_t(index)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  std::shared_ptr<NotificationSettingsCubit> cubit_;
  BackAppBar* appBar_;
  BusyButton* save_;
  std::array<ProfileSwitchItem*, 3> rows_{};
};

}  // namespace qv
