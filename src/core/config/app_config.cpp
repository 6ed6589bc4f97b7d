/*
 * Loads the JSON configuration into one process-wide record and serves its values through static
 * getters. initialize() reads and parses the file, read() lays its keys over built-in defaults,
 * and the record is stored only when all of that has succeeded. Getters go through loaded(), which
 * throws while nothing is stored, so initialize() has to come first. After the load,
 * useFallbackHost() is the one function that changes stored values, and resetForTesting() the one
 * that discards them.
 */
#include "core/config/app_config.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <optional>

#include "core/errors/plain_exception.h"
#include "core/json/json_reader.h"

namespace qv {

namespace {

// The initial values are the defaults: a key absent from the file leaves its field as written
// here. A new setting needs a field here, a line in read(), a getter below and its declaration in
// the header.
struct ConfigValues {
  QString baseUrl = QStringLiteral("http://127.0.0.1:4000");
  QString wsBaseUrl;
  QString fallbackBaseUrl;
  QString fallbackWsBaseUrl;
  QString mt5EmbeddedTerminalUrl = QStringLiteral("https://trade.mql5.com/trade");
  // The outside crypto news service (its public address unless the file names another).
  QString newsApiBaseUrl = QStringLiteral("https://min-api.cryptocompare.com");
  QString appName = QStringLiteral("Quovana Dezivoz");
  QString appDescription = QStringLiteral("Quovana Dezivoz - Your Gateway to the Future");
  QString appVersion = QStringLiteral("1.0.0");
  QString stripePublishableKey;
  QString googleServerClientId;
  QString recaptchaSiteKey;
  QString paypalClientId;
  QString walletConnectProjectId;
  QString defaultLanguage = QStringLiteral("en");
  QString defaultTheme = QStringLiteral("dark");
  bool demoStatus = false;
  bool maintenanceStatus = false;
  bool verifyEmailStatus = false;
  bool googleAuthStatus = false;
  bool recaptchaStatus = false;
  bool twoFaStatus = false;
  bool blogStatus = true;
  QString defaultExchangeProvider = QStringLiteral("bin");
  QString defaultTradingPair = QStringLiteral("EUR/USD");
  bool defaultShowComingSoon = true;
  qint64 settingsCacheDuration = 3600;
  qint64 backgroundUpdateInterval = 60;
};

// Empty means not loaded. The function-local static is built on first use, so it does not depend
// on the initialization order of other globals.
std::optional<ConfigValues>& current() {
  static std::optional<ConfigValues> values;
  return values;
}

// The reference points into the stored record, so it must not be kept across resetForTesting().
const ConfigValues& loaded() {
  if (!current()) throw PlainException(QStringLiteral("AppConfig not initialized. Call AppConfig.initialize() first."));
  return *current();
}

// Typed lookups in the root object. It keeps only a reference, so the JSON must outlive the
// reader.
class ConfigReader {
 public:
  explicit ConfigReader(const Json& root) : root_(root) {}

  // None when the lookup finds nothing, which lets read() tell an absent key from an empty text; a
  // value of another type throws.
  std::optional<QString> text(const char* key) const {
    const Json* v = json::find(root_, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw std::runtime_error(typeError(key, *v, "text"));
    return json::toQString(v->get_ref<const std::string&>());
  }
  // An empty text in the file still counts as a value and replaces the default.
  void text(const char* key, QString& into) const {
    if (auto v = text(key)) into = *v;
  }
  void number(const char* key, qint64& into) const {
    const Json* v = json::find(root_, key);
    if (!v) return;
    if (!v->is_number()) throw std::runtime_error(typeError(key, *v, "a number"));
    into = *json::wholeNumber(v);
  }
  void flag(const char* key, bool& into) const { into = json::flag(json::find(root_, key), into); }

 private:
  // For example, a baseUrl of 5 gives "'baseUrl' must be text, got number 5".
  static std::string typeError(const char* key, const Json& v, const char* expected) {
    return std::string("'") + key + "' must be " + expected + ", got " + v.type_name() + " " + v.dump();
  }
  const Json& root_;
};

ConfigValues read(const Json& root) {
  ConfigValues c;
  ConfigReader r(root);
  r.text("baseUrl", c.baseUrl);
  // Derived only when the key is absent: an explicit empty text stays empty. This has to follow
  // the reading of baseUrl, which it builds on.
  if (auto ws = r.text("wsBaseUrl")) {
    c.wsBaseUrl = *ws;
  } else {
    c.wsBaseUrl = AppConfig::deriveWsUrl(c.baseUrl);
  }
  // Trimmed so that blanks alone count as no fallback host. Unlike wsBaseUrl above, an empty
  // fallback socket address is derived as well, provided there is a fallback base.
  c.fallbackBaseUrl = r.text("fallbackBaseUrl").value_or(QString()).trimmed();
  c.fallbackWsBaseUrl = r.text("fallbackWsBaseUrl").value_or(QString()).trimmed();
  if (c.fallbackWsBaseUrl.isEmpty() && !c.fallbackBaseUrl.isEmpty()) {
    c.fallbackWsBaseUrl = AppConfig::deriveWsUrl(c.fallbackBaseUrl);
  }
  r.text("mt5EmbeddedTerminalUrl", c.mt5EmbeddedTerminalUrl);
  r.text("newsApiBaseUrl", c.newsApiBaseUrl);
  r.text("appName", c.appName);
  r.text("appDescription", c.appDescription);
  r.text("appVersion", c.appVersion);
  r.text("stripePublishableKey", c.stripePublishableKey);
  r.text("googleServerClientId", c.googleServerClientId);
  r.text("recaptchaSiteKey", c.recaptchaSiteKey);
  r.text("paypalClientId", c.paypalClientId);
  r.text("walletConnectProjectId", c.walletConnectProjectId);
  r.text("defaultLanguage", c.defaultLanguage);
  r.text("defaultTheme", c.defaultTheme);
  r.flag("demoStatus", c.demoStatus);
  r.flag("maintenanceStatus", c.maintenanceStatus);
  r.flag("verifyEmailStatus", c.verifyEmailStatus);
  r.flag("googleAuthStatus", c.googleAuthStatus);
  r.flag("recaptchaStatus", c.recaptchaStatus);
  r.flag("twoFaStatus", c.twoFaStatus);
  r.flag("blogStatus", c.blogStatus);
  r.text("defaultExchangeProvider", c.defaultExchangeProvider);
  r.text("defaultTradingPair", c.defaultTradingPair);
  r.flag("defaultShowComingSoon", c.defaultShowComingSoon);
  r.number("settingsCacheDuration", c.settingsCacheDuration);
  r.number("backgroundUpdateInterval", c.backgroundUpdateInterval);
  return c;
}

}  // namespace

// A second call returns early even with another path. A failed call leaves nothing loaded, so it
// can be repeated.
void AppConfig::initialize(const QString& path) {
  if (current()) return;
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error("Unable to load asset: \"" + path.toStdString() + "\" (" +
                               file.errorString().toStdString() + ")");
    }
    const QByteArray bytes = file.readAll();
    Json root;
    try {
      root = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::parse_error& e) {
      // Rethrown as a plain runtime_error to prefix the text; the outer catch then wraps it like
      // the other failures.
      throw std::runtime_error(std::string("FormatException: ") + e.what());
    }
    // Valid JSON such as [] gets this far, but read() looks values up by key.
    if (!root.is_object())
      throw std::runtime_error("the configuration must be a JSON object, got " + std::string(root.type_name()));
    current() = read(root);
  } catch (const std::exception& e) {
    current().reset();
    throw PlainException(
        QStringLiteral("Failed to load app configuration. Please ensure assets/config/app_config.json exists and is "
                       "valid.\nError: ") +
        QString::fromUtf8(e.what()));
  }
}

bool AppConfig::isInitialized() {
  return current().has_value();
}

// Needs the QCoreApplication to exist. As the default argument of initialize(), it is evaluated on
// each call that gives no path.
QString AppConfig::defaultPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/config/app_config.json");
}

void AppConfig::resetForTesting() {
  current().reset();
}

// Throws before a load and does nothing without a fallback base. Repeating it writes the same
// addresses again. The const_cast is legal because the stored record itself is not const.
void AppConfig::useFallbackHost() {
  auto& c = const_cast<ConfigValues&>(loaded());
  if (c.fallbackBaseUrl.isEmpty()) return;
  c.baseUrl = c.fallbackBaseUrl;
  c.wsBaseUrl = c.fallbackWsBaseUrl.isEmpty() ? deriveWsUrl(c.fallbackBaseUrl) : c.fallbackWsBaseUrl;
}

QString AppConfig::deriveWsUrl(const QString& url) {
  // mid(8) and mid(7) cut exactly the matched prefix, so host, port and path carry over unchanged.
  if (url.startsWith(QStringLiteral("https://"))) return QStringLiteral("wss://") + url.mid(8);
  if (url.startsWith(QStringLiteral("http://"))) return QStringLiteral("ws://") + url.mid(7);
  return url;
}

// The getter and the field must share one name. Values are returned by copy, so an address fetched
// before a failover stays the old one; callers have to ask again.
#define QV_CONFIG_GETTER(Type, name) \
  Type AppConfig::name() {           \
    return loaded().name;            \
  }
QV_CONFIG_GETTER(QString, baseUrl)
QV_CONFIG_GETTER(QString, wsBaseUrl)
QV_CONFIG_GETTER(QString, fallbackBaseUrl)
QV_CONFIG_GETTER(QString, fallbackWsBaseUrl)
QV_CONFIG_GETTER(QString, mt5EmbeddedTerminalUrl)
QV_CONFIG_GETTER(QString, newsApiBaseUrl)
QV_CONFIG_GETTER(QString, appName)
QV_CONFIG_GETTER(QString, appDescription)
QV_CONFIG_GETTER(QString, appVersion)
QV_CONFIG_GETTER(QString, stripePublishableKey)
QV_CONFIG_GETTER(QString, googleServerClientId)
QV_CONFIG_GETTER(QString, recaptchaSiteKey)
QV_CONFIG_GETTER(QString, paypalClientId)
QV_CONFIG_GETTER(QString, walletConnectProjectId)
QV_CONFIG_GETTER(QString, defaultLanguage)
QV_CONFIG_GETTER(QString, defaultTheme)
QV_CONFIG_GETTER(bool, demoStatus)
QV_CONFIG_GETTER(bool, maintenanceStatus)
QV_CONFIG_GETTER(bool, verifyEmailStatus)
QV_CONFIG_GETTER(bool, googleAuthStatus)
QV_CONFIG_GETTER(bool, recaptchaStatus)
QV_CONFIG_GETTER(bool, twoFaStatus)
QV_CONFIG_GETTER(bool, blogStatus)
QV_CONFIG_GETTER(QString, defaultExchangeProvider)
QV_CONFIG_GETTER(QString, defaultTradingPair)
QV_CONFIG_GETTER(bool, defaultShowComingSoon)
QV_CONFIG_GETTER(qint64, settingsCacheDuration)
QV_CONFIG_GETTER(qint64, backgroundUpdateInterval)
#undef QV_CONFIG_GETTER

}  // namespace qv
