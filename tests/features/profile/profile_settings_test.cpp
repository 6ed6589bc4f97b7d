/*
 * Tests the two-factor setup bloc and the notification settings cubit on top of ProfileStack, with
 * states written as short strings so that a whole sequence compares as one list. `Setup` and
 * `Settings` each hold a stack, a state holder built on its repository and a recorder attached to
 * that holder. A test scripts the replies, sends an event or calls the cubit, then takes the
 * states recorded since the last take. The last test looks at the registrations instead: which
 * objects are shared and which are made anew.
 */
#include "features/profile/profile_settings_test.h"

#include <QTest>

#include "features/profile/domain/usecases/generate_two_factor_secret_usecase.h"
#include "features/profile/domain/usecases/update_notification_settings_usecase.h"
#include "features/profile/domain/usecases/verify_two_factor_setup_usecase.h"
#include "features/profile/presentation/notification_settings_cubit.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_registrations.h"
#include "features/profile/profile_stack.h"
#include "injection/service_registry.h"

using namespace qv;
using backend::Reply;
using test::kProfilePath;

namespace {

// kProfilePath is an inline variable defined in an included header, ahead of this line, so it is
// initialised before these two constants read it.
const QString kSecretPath = kProfilePath + "/otp/secret";
const QString kVerifyPath = kProfilePath + "/otp/verify";

QString describeSetup(const TwoFactorSetupState& s) {
  if (auto* g = std::get_if<TwoFactorSecretGenerated>(&s)) {
    return QStringLiteral("Generated(%1, %2, %3, %4)")
        .arg(g->method, g->secret, g->qrCode.value_or("no QR"), g->phoneNumber);
  }
  if (auto* v = std::get_if<TwoFactorCodeVerified>(&s))
    return QStringLiteral("Verified(%1, %2)").arg(v->method, v->secret);
  if (auto* e = std::get_if<TwoFactorSetupError>(&s)) return "Error(" + e->message + ")";
  // The position in the list is the index of the variant's alternative, and the blanks stand for
  // the three handled above. Reordering TwoFactorSetupState means reordering this list.
  static const QStringList names = {"Initial", "Generating", "", "Verifying", "", "Saving", ""};
  return names.at(int(s.index()));
}

// A capital letter is a switch that is on: "Esp ready" has e-mail on, SMS and push off. The status
// name is picked by the enum's number, so the list has to follow the order of the enum.
QString describeSettings(const NotificationSettingsState& s) {
  static const QStringList statuses = {"initial", "ready", "saving", "success", "error"};
  return QStringLiteral("%1%2%3 %4%5")
      .arg(s.email ? "E" : "e", s.sms ? "S" : "s", s.push ? "P" : "p", statuses.at(int(s.status)),
           s.errorMessage ? " " + *s.errorMessage : QString());
}

// The members depend on their order: the bloc is built from the stack's repository and the
// recorder from the bloc, and they are destroyed the other way round.
struct Setup {
  test::ProfileStack p;
  std::shared_ptr<TwoFactorSetupBloc> bloc = makeStateHolder<TwoFactorSetupBloc>(
      std::make_shared<GenerateTwoFactorSecretUseCase>(p.repository),
      std::make_shared<VerifyTwoFactorSetupUseCase>(p.repository), std::make_shared<SaveTwoFactorSetupUseCase>());
  test::StateRecorder<TwoFactorSetupBloc> recorder{*bloc, describeSetup};
  QStringList run(TwoFactorSetupEvent event) {
    bloc->add(std::move(event));
    recorder.waitIdle();
    return recorder.take();
  }
};

struct Settings {
  test::ProfileStack p;
  std::shared_ptr<NotificationSettingsCubit> cubit = makeStateHolder<NotificationSettingsCubit>(
      std::make_shared<UpdateNotificationSettingsUseCase>(p.repository), p.service);
  test::StateRecorder<NotificationSettingsCubit> recorder{*cubit, describeSettings};
  // Call this before cubit->initialize(), which takes the starting switches from the profile the
  // service holds. It also leaves the stack's recorder empty, as run() takes its states.
  void loadProfile(const Json& profile) {
    p.backend.server.on("GET", kProfilePath, Reply::json(profile));
    p.run(ProfileLoadRequested{});
  }
};

}  // namespace

void TwoFactorSetupBlocTest::secretWithAndWithoutQrCode_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("expected");
  // The empty last field is the phone number, which the event passes as an empty string.
  QTest::newRow("with QR") << QByteArray(R"({"secret":"S3","qrCode":"data:image/png;base64,AA"})")
                           << "Generated(APP, S3, data:image/png;base64,AA, )";
  QTest::newRow("without QR") << QByteArray(R"({"secret":"S3"})") << "Generated(APP, S3, no QR, )";
  // An answer with status 200 still ends in an error when the secret is absent.
  QTest::newRow("without secret") << QByteArray(R"({"qrCode":"q"})")
                                  << "Error(The server did not return a two-factor secret.)";
}

void TwoFactorSetupBlocTest::secretWithAndWithoutQrCode() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, expected);
  Setup s;
  s.p.backend.server.on("POST", kSecretPath, test::jsonText(200, QString::fromUtf8(answer)));
  QCOMPARE(s.run(TwoFactorSecretGenerateRequested{"APP", ""}), QStringList({"Generating", expected}));
}

void TwoFactorSetupBlocTest::verifyAgainAfterAnError() {
  Setup s;
  s.p.backend.server.enqueue("POST", kVerifyPath, Reply::json({}, 400));
  s.p.backend.server.on("POST", kVerifyPath, Reply::json({}));
  QCOMPARE(s.run(TwoFactorCodeVerifyRequested{"APP", "S3", "000000"}),
           QStringList({"Verifying", "Error(Invalid verification code)"}));
  QCOMPARE(s.run(TwoFactorCodeVerifyRequested{"APP", "S3", "123456"}), QStringList({"Verifying", "Verified(APP, S3)"}));
  // Index 1 is the second request, which shows that the retry sent the new code and not the
  // rejected one.
  QVERIFY(s.p.backend.server.requestsTo(kVerifyPath).at(1).json()["otp"] == "123456");
}

void TwoFactorSetupBlocTest::resetAfterVerified() {
  Setup s;
  s.p.backend.server.on("POST", kVerifyPath, Reply::json({}));
  s.run(TwoFactorCodeVerifyRequested{"SMS", "S3", "123456"});
  QCOMPARE(s.run(TwoFactorSetupResetRequested{}), QStringList({"Initial"}));
  // Selecting a method emits no state after the reset.
  QCOMPARE(s.run(TwoFactorMethodSelected{"SMS"}), QStringList());
}

void TwoFactorSetupBlocTest::saveReportsItIsUnavailable() {
  Setup s;
  QCOMPARE(s.run(TwoFactorSetupSaveRequested{}),
           QStringList({"Saving", "Error(Saving the two-factor setup is not available.)"}));
}

void NotificationSettingsCubitTest::withoutProfileAllOff() {
  Settings s;
  s.cubit->initialize();
  // initialize() emits before it returns, so nothing has to be waited for here.
  QCOMPARE(s.recorder.take(), QStringList({"esp ready"}));
}

void NotificationSettingsCubitTest::missingSmsReadsOff() {
  Settings s;
  Json profile = fixtures::profileJson();
  // The whole settings object is replaced by one without an "sms" key; the absent switch reads as
  // off and the other two keep their values.
  profile["settings"] = Json{{"email", true}, {"push", true}};
  s.loadProfile(profile);
  s.cubit->initialize();
  QCOMPARE(s.recorder.take(), QStringList({"EsP ready"}));
}

void NotificationSettingsCubitTest::saveRefreshesTheProfileOnce() {
  Settings s;
  s.loadProfile(fixtures::profileJson());
  s.p.backend.server.on("PUT", kProfilePath, Reply::json({}));
  s.cubit->initialize();
  s.cubit->toggleSms(true);
  test::await(s.cubit->save());
  QCOMPARE(s.recorder.take(), QStringList({"Esp ready", "ESp ready", "ESp saving", "ESp success"}));
  // Index 0 is the GET of the first load and index 1 the PUT. All three switches are sent, not
  // just the changed one: e-mail comes from the profile, SMS from the toggle.
  QCOMPARE(QString::fromStdString(s.p.backend.server.requestsTo(kProfilePath).at(1).json().dump()),
           QStringLiteral(R"({"settings":{"email":true,"sms":true,"push":false}})"));
  s.p.recorder->waitIdle();
  QCOMPARE(s.p.recorder->take(), QStringList({"Refreshing(u1)", "Loading", "Loaded(u1, network)"}));
  // One fetch for the first load and one for the refresh after the save; the PUT on the same path
  // is not counted.
  QCOMPARE(s.p.fetches(), 2);
}

void NotificationSettingsCubitTest::failedSaveKeepsTheSwitches() {
  Settings s;
  s.p.backend.server.on("PUT", kProfilePath, Reply::json({{"message", "Bad settings"}}, 400));
  s.cubit->initialize();
  s.cubit->togglePush(true);
  test::await(s.cubit->save());
  s.cubit->toggleEmail(true);  // keeps the error status, clears its message
  QCOMPARE(s.recorder.take(),
           QStringList({"esp ready", "esP ready", "esP saving", "esP error Bad settings", "EsP error"}));
  // Neither initialize() nor a failed save fetches the profile.
  QCOMPARE(s.p.fetches(), 0);
}

void NotificationSettingsCubitTest::stateHoldersAreFactories() {
  test::BackendFixture backend;
  ServiceRegistry r;
  // The fixture's store and client are registered so that the profile objects are built on the
  // loopback backend. The lambdas refer to `backend`, which is declared before the registry and so
  // outlives it.
  r.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
  r.registerEagerSingleton<ApiClient>([&] { return backend.api; });
  registerProfileFeature(r);
  registerProfileFactories(r);
  QCOMPARE(r.get<ProfileService>(), ProfileService::instance());
  QCOMPARE(r.get<ProfileBloc>(), r.get<ProfileBloc>());
  QCOMPARE(r.lifetimeOf(typeid(ProfileBloc)), std::optional(ServiceRegistry::Lifetime::lazySingleton));
  // Each get() makes a new setup bloc and a new cubit, so one screen's unfinished input does not
  // show up in the next, whereas ProfileBloc is shared.
  QVERIFY(r.get<TwoFactorSetupBloc>() != r.get<TwoFactorSetupBloc>());
  QVERIFY(r.get<NotificationSettingsCubit>() != r.get<NotificationSettingsCubit>());
  QVERIFY(std::holds_alternative<TwoFactorSetupInitial>(r.get<TwoFactorSetupBloc>()->state()));
  QCOMPARE(r.get<NotificationSettingsCubit>()->state(), NotificationSettingsState{});
}
