/*
 * Shows the cubit's state as three switches and a Save button and passes the user's actions back
 * to it. A switch calls its toggle, the cubit emits a new state, and render() writes that state to
 * all rows, so the cubit stays the one source of what is shown. Save starts the cubit's save;
 * render() locks the controls while it runs, then closes the page on success or reports the error.
 */
#include "features/profile/presentation/pages/notifications_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_breakpoints.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_card.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/profile/presentation/notification_settings_cubit.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "features/profile/presentation/widgets/profile_switch_item.h"

namespace qv {

NotificationsPage::NotificationsPage(std::shared_ptr<NotificationSettingsCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
  // Runs before the rows exist and before changed is connected; the render() at the end of the
  // constructor shows the result.
  cubit_->initialize();

  save_ = new BusyButton(QStringLiteral("Save"));
  save_->setProperty("variant", QStringLiteral("text"));
  save_->setStyleSheet(QStringLiteral("QPushButton { font-weight: 700; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar_ = profilePageAppBar(QStringLiteral("Notifications"), save_));
  // The click handler cannot await, so the save runs detached and its outcome comes back through
  // the state.
  connect(save_, &QPushButton::clicked, this, [this] { runDetached(cubit_->save()); });

  auto* body = new QWidget;
  auto* content = new QVBoxLayout(body);
  const QMargins padding = AppBreakpoints::pagePadding(this);
  content->setContentsMargins(padding.left(), 8, padding.right(), padding.bottom());
  content->setSpacing(0);

  content->addWidget(profileHeaderCard(QStringLiteral("notifications"), QStringLiteral("Notification Settings"),
                                       QStringLiteral("Manage how you receive notifications")));
  content->addSpacing(24);

  // The switch callbacks take a plain pointer, while cubit_ holds the shared ownership that keeps
  // the cubit alive for the open page.
  NotificationSettingsCubit* c = cubit_.get();
  // The order email, SMS, push is fixed: render() and row() address the rows by index. The initial
  // false is replaced by the first render().
  rows_ = {new ProfileSwitchItem({QStringLiteral("mail"), QStringLiteral("Email Notifications"),
                                  QStringLiteral("Receive notifications via email"), false,
                                  [c](bool on) { c->toggleEmail(on); }}),
           new ProfileSwitchItem({QStringLiteral("sms"), QStringLiteral("SMS Notifications"),
                                  QStringLiteral("Receive notifications via SMS"), false,
                                  [c](bool on) { c->toggleSms(on); }}),
           new ProfileSwitchItem({QStringLiteral("smartphone"), QStringLiteral("Push Notifications"),
                                  QStringLiteral("Receive push notifications on your device"), false,
                                  [c](bool on) { c->togglePush(on); }})};
  content->addWidget(new ProfileSwitchSection(QStringLiteral("Notifications"),
                                              QStringLiteral("Enable or disable notifications"),
                                              {rows_[0], rows_[1], rows_[2]}));
  content->addStretch(1);

  column->addWidget(profileScrollArea(body), 1);

  connect(cubit_.get(), &StateHolderBase::changed, this, &NotificationsPage::render);
  render();
}

NotificationsPage::~NotificationsPage() {
  // A save under way still finishes; its outcome reaches no page.
  disconnect(cubit_.get(), nullptr, this, nullptr);
}

// Runs for each change of state, switches included, so the part below the status check must act on
// a new status only.
void NotificationsPage::render() {
  const NotificationSettingsState& s = cubit_->state();
  const bool saving = s.status == NotificationSettingsStatus::saving;
  rows_[0]->update(s.email, saving);
  rows_[1]->update(s.sms, saving);
  rows_[2]->update(s.push, saving);
  save_->setEnabled(!saving);
  save_->setBusy(saving);

  const NotificationSettingsStatus before = cubit_->previousState().status;
  // Without this check a toggle after a failed save would show a second notice: copyWith() keeps
  // the status at error, so error follows error and the method returns. A new attempt passes
  // through saving, so a second failure is reported again.
  if (s.status == before) return;
  GlobalThemeExtensions t(this);
  if (s.status == NotificationSettingsStatus::success) {
    // Shown once the page has gone, on the page it returns to.
    SnackBarHost* notices = SnackBarHost::of(this);
    // The notice host is fetched before this call, while the page can still be traced to it.
    PageStack::popFrom(this);
    notices->show({.message = kSaved, .icon = QStringLiteral("check_circle"), .iconColor = t.priceUpColor()});
  } else if (s.status == NotificationSettingsStatus::error) {
    // The fallback text is for an error state that carries no message.
    SnackBarHost::of(this)->show({.message = s.errorMessage.value_or(kSaveFailed),
                                  .icon = QStringLiteral("error_outline"),
                                  .iconColor = t.priceDownColor()});
  }
}

void NotificationsPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv
