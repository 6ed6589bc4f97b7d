/*
 * Checks the dependency wiring against a text table of keys and lifetimes. Each test of the wiring
 * fills a fresh registry through configureDependencies, with in-memory stores as its platform
 * objects, and releases it through a scope guard. The table is compared with the registry in both
 * directions, while eager builds are recorded by an observer and compared with a fixed order. A
 * last test configures the same registry twice to see what is replaced. AppConfig is global state,
 * so it is reset around every test.
 */
#include "injection/registry_keys_test.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include "app/configure_dependencies.h"
#include "core/config/app_config.h"
#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "support/test_support.h"

using namespace qv;
using Lifetime = ServiceRegistry::Lifetime;

namespace {

// The namespaces of the exchange and add-on features, whose keys the table lists.
const QStringList kTableNamespaces = {
    "qv::exchange::", "qv::wallet::", "qv::p2p::", "qv::store::", "qv::ico::", "qv::staking::", "qv::mlm::"};

// The eager single instances in the order start-up builds them (first builds of
// each key; the platform objects come before and are left out).
const QStringList kEagerStartUpOrder = {
    "qv::StripeService",
    "qv::MaintenanceService",
    "qv::exchange::FuturesWebSocketService",
    "qv::exchange::TradingWebSocketService",
    "qv::exchange::MarketService",
    "qv::exchange::PriceAnimationService",
    "qv::ApiClient",
    "qv::exchange::ChartService",
    "qv::staking::StakingBloc",
    "qv::GlobalNotificationService",
    "qv::staking::PositionBloc",
    "qv::staking::StatsBloc",
};

// Must name the same four types that inMemoryPlatform registers, spelled as
// ServiceRegistry::typeName gives them; otherwise their eager builds would show up in the start-up
// order.
const QStringList kPlatformObjects = {"qv::PreferencesStore", "qv::SecureStore", "QNetworkAccessManager",
                                      "qv::PlainHttpClient"};

// One entry of the key table; line is its 1-based position in the file, kept for failure messages.
struct TableRow {
  QString name;
  QString lifetime;  // factory, constant (a factory giving one object), lazy or eager
  bool pending = false;
  int line = 0;
};

// Returns an empty list when the file can't be opened, which tableRowsAreWellFormed reports as a
// missing or empty table.
QList<TableRow> readTable() {
  QFile file(QStringLiteral(QV_REGISTRY_KEY_TABLE));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QList<TableRow> rows;
  int line = 0;
  while (!file.atEnd()) {
    // Counted before blank and # lines are skipped, so the number matches what an editor shows.
    ++line;
    const QString text = QString::fromUtf8(file.readLine()).trimmed();
    if (text.isEmpty() || text.startsWith('#')) continue;
    const QStringList fields = text.split(' ', Qt::SkipEmptyParts);
    TableRow row{fields.value(0), fields.value(1), fields.value(2) == "pending", line};
    // A bad row is kept under a lifetime that no check accepts instead of being dropped.
    // "qv::store::A lazy pending" passes, while "qv::store::A lazy later" becomes malformed. A row
    // with a name alone gets an empty lifetime, which is refused as well.
    if (fields.size() > 3 || (fields.size() == 3 && !row.pending)) row.lifetime = "malformed";
    rows.append(row);
  }
  return rows;
}

// The prefixes end in "::", so a name such as "qv::storefront::A" doesn't match "qv::store::".
bool inTableNamespace(const QString& name) {
  for (const QString& prefix : kTableNamespaces)
    if (name.startsWith(prefix)) return true;
  return false;
}

// Never gives "constant": the registry knows such a key only as a factory, and the table
// comparison maps the word back.
QString lifetimeText(Lifetime lifetime) {
  switch (lifetime) {
    case Lifetime::factory:
      return "factory";
    case Lifetime::lazySingleton:
      return "lazy";
    case Lifetime::eagerSingleton:
      return "eager";
  }
  return {};
}

// The stores in memory and a connection nothing answers.
void inMemoryPlatform(ServiceRegistry& r) {
  r.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
  r.registerEagerSingleton<SecureStore>([] { return std::make_shared<InMemorySecureStore>(); });
  r.registerEagerSingleton<QNetworkAccessManager>([] { return std::make_shared<QNetworkAccessManager>(); });
  r.registerEagerSingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
}

// Being local to this source, this type can't be a key that configureDependencies registers
// itself.
struct KeyWithDispose {};

}  // namespace

void RegistryKeysTest::init() {
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", "http://127.0.0.1:1"}}));
}

void RegistryKeysTest::cleanup() {
  AppConfig::resetForTesting();
}

void RegistryKeysTest::tableRowsAreWellFormed() {
  const QList<TableRow> rows = readTable();
  QVERIFY2(!rows.isEmpty(), "the key table is missing or empty");
  QSet<QString> seen;
  for (const TableRow& row : rows) {
    const QString where = QStringLiteral("line %1: %2").arg(row.line).arg(row.name);
    QVERIFY2(inTableNamespace(row.name), qPrintable(where + " is outside the seven namespaces"));
    QVERIFY2(QStringList({"factory", "constant", "lazy", "eager"}).contains(row.lifetime),
             qPrintable(where + " has no lifetime of factory, constant, lazy or eager (and at most a pending mark)"));
    QVERIFY2(!seen.contains(row.name), qPrintable(where + " is listed twice"));
    seen.insert(row.name);
  }
}

void RegistryKeysTest::registeredKeysMatchTheTable() {
  QHash<QString, TableRow> table;
  // A repeated name keeps only its last row here; tableRowsAreWellFormed is the test that catches
  // duplicates.
  for (const TableRow& row : readTable()) table.insert(row.name, row);
  ServiceRegistry r;
  configureDependencies(r, inMemoryPlatform);
  // Declared after the registry, so it runs first on leaving, also when a failed QVERIFY2 returns
  // early.
  const auto released = qScopeGuard([&r] { releaseDependencies(r); });

  QSet<QString> registered;
  for (std::type_index key : r.keys()) {
    const QString name = ServiceRegistry::typeName(key);
    if (!inTableNamespace(name)) continue;
    registered.insert(name);
    QVERIFY2(table.contains(name), qPrintable(name + " is registered but not in the key table"));
    const TableRow& row = table[name];
    const QString lifetime = lifetimeText(*r.lifetimeOf(key));
    const QString expected = row.lifetime == "constant" ? QStringLiteral("factory") : row.lifetime;
    QVERIFY2(lifetime == expected,
             qPrintable(name + " is registered " + lifetime + ", the table says " + row.lifetime));
    // A factory gives a new object at each lookup; the others one object.
    const bool same = r.getByKey(key) == r.getByKey(key);
    // This lookup is what tells "constant" from "factory", since both are registered as factories:
    // a constant must give the same object twice, a factory two different ones.
    QVERIFY2(same == (row.lifetime != "factory"),
             qPrintable(name + (same ? " gave one object twice" : " gave two objects")));
  }
  for (const TableRow& row : table) {
    // Pending excuses only absence; once such a key is registered, the loop above checks its
    // lifetime like the others.
    if (!row.pending)
      QVERIFY2(registered.contains(row.name), qPrintable(row.name + " is in the table but not registered"));
  }
}

void RegistryKeysTest::eagerInstancesBuildInStartUpOrder() {
  ServiceRegistry r;
  QStringList built;
  // Set before configureDependencies so that the builds made during it are seen. Only the first
  // build of each key is recorded.
  r.setBuildObserver([&built](std::type_index key, Lifetime lifetime) {
    const QString name = ServiceRegistry::typeName(key);
    if (lifetime == Lifetime::eagerSingleton && !kPlatformObjects.contains(name) && !built.contains(name))
      built << name;
  });
  configureDependencies(r, inMemoryPlatform);
  const auto released = qScopeGuard([&r] { releaseDependencies(r); });
  QCOMPARE(built, kEagerStartUpOrder);
}

void RegistryKeysTest::secondRunRegistersAllAgainWithoutDisposing() {
  ServiceRegistry r;
  configureDependencies(r, inMemoryPlatform);
  const auto released = qScopeGuard([&r] { releaseDependencies(r); });
  QSet<QString> first;
  for (std::type_index key : r.keys()) first.insert(ServiceRegistry::typeName(key));
  const auto maintenance = r.get<MaintenanceService>();
  bool disposed = false;
  // Added after the first run, so the second run has a key to drop whose dispose callback would
  // reveal itself through the flag.
  r.registerEagerSingleton<KeyWithDispose>([] { return std::make_shared<KeyWithDispose>(); },
                                           [&disposed](KeyWithDispose&) { disposed = true; });

  configureDependencies(r, inMemoryPlatform);
  QSet<QString> second;
  for (std::type_index key : r.keys()) second.insert(ServiceRegistry::typeName(key));
  QCOMPARE(second, first);  // the extra key went, without its dispose running
  QVERIFY(!disposed);
  // A different instance shows that the second run registered the service anew and didn't keep the
  // one already built.
  QVERIFY(r.get<MaintenanceService>() != maintenance);
}
