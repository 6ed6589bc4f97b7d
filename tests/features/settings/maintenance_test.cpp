/*
 * Checks how error texts switch maintenance mode on, which message goes with it, and how the
 * banner follows. An error text goes through isMaintenanceError(), handleServiceError() sets the
 * flag from the result, and the service publishes the flag to its listeners. Each test makes its
 * own service, so no flag or message carries over.
 */
#include "features/settings/maintenance_test.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "core/errors/exceptions.h"
#include "core/services/maintenance_service.h"
#include "core/widgets/maintenance_aware_scaffold.h"
#include "support/test_support.h"

using namespace qv;

void MaintenanceTest::isMaintenanceError_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("maintenance");
  QTest::newRow("503") << "ServerException: Request failed with status 503" << true;
  QTest::newRow("service unavailable") << "Service Unavailable" << true;
  // Mixed and upper case in these rows show that the match ignores case.
  QTest::newRow("maintenance") << "Planned MAINTENANCE window" << true;
  QTest::newRow("socket not upgraded") << "WebSocketException: Connection was NOT UPGRADED to websocket" << true;
  // A socket that merely closed is an ordinary failure; only the failed upgrade counts as
  // maintenance.
  QTest::newRow("closed socket") << "WebSocket connection closed" << false;
  QTest::newRow("other") << "Connection refused" << false;
}

void MaintenanceTest::isMaintenanceError() {
  QFETCH(QString, text);
  QFETCH(bool, maintenance);
  QCOMPARE(MaintenanceService::isMaintenanceError(text), maintenance);

  // A new service starts with the flag off, so the row's result can only come from this one call.
  MaintenanceService service;
  service.handleServiceError(text, "MarketService");
  QCOMPARE(service.isMaintenanceMode(), maintenance);
}

void MaintenanceTest::messages() {
  MaintenanceService service;
  QCOMPARE(service.maintenanceMessage(), QString("Server maintenance in progress"));
  // The check also takes the exception itself, not just a text.
  QVERIFY(MaintenanceService::isMaintenanceError(ServerException("Service unavailable")));
  service.handleServiceError("503", "MarketService");
  QCOMPARE(service.maintenanceMessage(), QString("Server is under maintenance. Using offline mode."));
  service.clearMaintenanceMode();
  QVERIFY(!service.isMaintenanceMode());
  // The last message stays for the next time maintenance is turned on without one.
  service.setMaintenanceMode(true);
  QCOMPARE(service.maintenanceMessage(), QString("Server is under maintenance. Using offline mode."));
}

void MaintenanceTest::everyValueIsPublished() {
  MaintenanceService service;
  QSignalSpy published(&service, &MaintenanceService::maintenanceStream);
  service.setMaintenanceMode(false);
  service.clearMaintenanceMode();
  // Both calls leave the flag at false, where it already was, and each still emits. Listeners
  // therefore must cope with repeated values.
  QCOMPARE(published.size(), 2);
  QCOMPARE(published.at(1).at(0).toBool(), false);
}

void MaintenanceTest::bannerFollowsTheFlag() {
  auto service = std::make_shared<MaintenanceService>();
  auto* page = new QLabel("Welcome");
  page->setAlignment(Qt::AlignCenter);
  MaintenanceAwareScaffold scaffold(service, page);
  scaffold.resize(420, 240);
  // The scaffold has to be shown, since isVisible() on the page is true only when its parents are
  // visible too.
  scaffold.show();
  QVERIFY(!scaffold.isBannerShown());
  test::saveScreen(&scaffold, "maintenance_off");

  service->handleServiceError("503 Service Unavailable", "MarketService");
  // Read with no wait in between, so the banner has to change within the service call. The page
  // must stay visible along with it.
  QVERIFY(scaffold.isBannerShown());
  QVERIFY(page->isVisible());
  test::saveScreen(&scaffold, "maintenance_on");

  service->clearMaintenanceMode();
  QVERIFY(!scaffold.isBannerShown());
  service->setMaintenanceMode(false);  // off again: still no banner
  QVERIFY(!scaffold.isBannerShown());
}
