#pragma once
// The account pages over the real profile layers and a loopback backend: a
// window whose page stack starts on a blank page, the app-wide-style profile
// holder and service, and two-factor holders built on the same repository.

#include <QBuffer>
#include <QImage>
#include <QPushButton>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/profile/presentation/notification_settings_cubit.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_stack.h"

namespace qv::test {

inline const QString kOtpSecretPath = QStringLiteral("/api/user/profile/otp/secret");
inline const QString kOtpVerifyPath = QStringLiteral("/api/user/profile/otp/verify");
inline const QString kOtpStatusPath = QStringLiteral("/api/user/profile/otp/status");

// A small PNG (a 21-module pattern) as base64 text.
inline QString qrBase64(int side = 21) {
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image.setPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? 0xff000000 : 0xffffffff);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QString::fromLatin1(buffer.data().toBase64());
}

inline Json secretAnswer(const QString& secret, std::optional<QString> qr = qrBase64()) {
  Json answer{{"secret", json::toStd(secret)}};
  if (qr) answer["qrCode"] = json::toStd(*qr);
  return answer;
}

// A profile without two-factor, e-mail verification or phone, changed by `edit`.
inline Json bareProfile(const std::function<void(Json&)>& edit = {}) {
  Json p = fixtures::profileJson();
  p.erase("phone");
  p["emailVerified"] = false;
  p["twoFactor"] = Json{{"type", nullptr}, {"enabled", false}};
  if (edit) edit(p);
  return p;
}

struct AccountPagesHarness {
  explicit AccountPagesHarness(const Json& profile = bareProfile(), int width = 700, int height = 900) {
    server().on("GET", kProfilePath, backend::Reply::json(profile));
    window.resize(width, height);
    stack = new PageStack(new QWidget, &window);
    stack->resize(window.size());
    window.show();
  }
  ~AccountPagesHarness() {
    waitUntil([this] { return profile.backend.api->requestsInFlight() == 0; });
    SnackBarHost::of(&window)->removeAll();
  }

  backend::LoopbackBackend& server() { return profile.backend.server; }

  std::shared_ptr<TwoFactorSetupBloc> twoFactorBloc() {
    return makeStateHolder<TwoFactorSetupBloc>(std::make_shared<GenerateTwoFactorSecretUseCase>(profile.repository),
                                               std::make_shared<VerifyTwoFactorSetupUseCase>(profile.repository),
                                               std::make_shared<SaveTwoFactorSetupUseCase>());
  }
  std::shared_ptr<NotificationSettingsCubit> settingsCubit() {
    return makeStateHolder<NotificationSettingsCubit>(
        std::make_shared<UpdateNotificationSettingsUseCase>(profile.repository), profile.service);
  }
  SecurityPageDependencies securityDeps() {
    return {profile.service, profile.bloc, nullptr, [this] { return twoFactorBloc(); }};
  }
  // Loads the profile into the holder and the service.
  bool loadProfile() {
    profile.bloc->add(ProfileLoadRequested{true});
    return waitUntil([this] { return profile.service->currentProfile().has_value(); });
  }

  template <class Page>
  Page* push(Page* page) {
    stack->push(page);
    return page;
  }
  template <class Page>
  Page* top() const {
    return qobject_cast<Page*>(stack->top());
  }
  std::optional<QString> snack() { return SnackBarHost::of(&window)->currentMessage(); }
  QList<Json> bodiesTo(const QString& path) {
    QList<Json> bodies;
    for (const auto& r : server().requestsTo(path)) bodies.append(r.json());
    return bodies;
  }

  ProfileStack profile;
  QWidget window;
  PageStack* stack;
};

// Applies the light or dark theme for the rest of a test.
inline void useTheme(bool dark) {
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
}

}  // namespace qv::test
