#pragma once
// Run-time configuration read once from assets/config/app_config.json.
// The four address fields can change once, when the HTTP client fails over to the
// fallback host; everything else is fixed by the load.

#include <QString>

namespace qv {

class AppConfig {
 public:
  // Loads the file; does nothing after a successful load. Throws PlainException
  // with the load failure text when the file is missing, not JSON, not an object,
  // or holds a value of the wrong type.
  static void initialize(const QString& path = defaultPath());
  static bool isInitialized();
  // The configuration file beside the executable.
  static QString defaultPath();
  // Forgets the loaded configuration (tests start each case from scratch).
  static void resetForTesting();

  // Switches the REST and WebSocket addresses to the fallback host, once per run.
  static void useFallbackHost();

  // Every read before a successful load throws PlainException
  // "AppConfig not initialized. Call AppConfig.initialize() first.".
  static QString baseUrl();
  static QString wsBaseUrl();
  static QString fallbackBaseUrl();
  static QString fallbackWsBaseUrl();
  static QString mt5EmbeddedTerminalUrl();
  // The news service's address, before its version path ("newsApiBaseUrl").
  static QString newsApiBaseUrl();
  static QString appName();
  static QString appDescription();
  static QString appVersion();
  static QString stripePublishableKey();
  static QString googleServerClientId();
  static QString recaptchaSiteKey();
  static QString paypalClientId();
  static QString walletConnectProjectId();
  static QString defaultLanguage();
  static QString defaultTheme();
  static bool demoStatus();
  static bool maintenanceStatus();
  static bool verifyEmailStatus();
  static bool googleAuthStatus();
  static bool recaptchaStatus();
  static bool twoFaStatus();
  static bool blogStatus();
  static QString defaultExchangeProvider();
  static QString defaultTradingPair();
  static bool defaultShowComingSoon();
  static qint64 settingsCacheDuration();
  static qint64 backgroundUpdateInterval();

  // "https://" -> "wss://", "http://" -> "ws://" (exact, case-sensitive prefixes);
  // anything else unchanged.
  static QString deriveWsUrl(const QString& httpUrl);
};

}  // namespace qv
