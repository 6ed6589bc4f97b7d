#include "app/app_images_test.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTest>

#include "app/app_icon.h"
#include "app/app_startup.h"
#include "app/blocking_wait_screen.h"
#include "core/config/app_config.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "injection/service_registry.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// A drawn image: some fully opaque pixels and more than one colour.
bool isDrawn(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  bool opaque = false;
  bool varied = false;
  const QRgb first = argb.pixel(0, 0);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      opaque = opaque || qAlpha(line[x]) == 255;
      varied = varied || line[x] != first;
    }
  }
  return opaque && varied;
}

// The colour at the centre of what `widget` shows.
QColor centreOf(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// The hero's coin is accent blue; the panel behind it is near-black.
bool isBlue(const QColor& c) {
  return c.blue() > 120 && c.blue() > c.red() + 60;
}

}  // namespace

// The resource macros name functions of the global namespace: these stay out of any.
static void removeBundledImages() {
  Q_CLEANUP_RESOURCE(qv_auth_images);
  Q_CLEANUP_RESOURCE(qv_app_icon);
}

static void restoreBundledImages() {
  Q_INIT_RESOURCE(qv_auth_images);
  Q_INIT_RESOURCE(qv_app_icon);
}

// Takes the bundled images out of the resources for one test, as in a build without them.
struct ImagesRemoved {
  ImagesRemoved() { removeBundledImages(); }
  ~ImagesRemoved() { restoreBundledImages(); }
  ImagesRemoved(const ImagesRemoved&) = delete;
  ImagesRemoved& operator=(const ImagesRemoved&) = delete;
};

void AppImagesTest::initTestCase() {
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"appName", "Quovana Dezivoz"}}));
}

void AppImagesTest::cleanupTestCase() {
  AppConfig::resetForTesting();
}

void AppImagesTest::bundledImages_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("pixels");
  const QList<std::pair<QString, int>> images = {
      {"onboarding/hero_coin.png", 800}, {"logo_mark.png", 64},   {"logo.png", 64},
      {"desktop_app_icon.png", 256},     {"app_icon/16.png", 16}, {"app_icon/24.png", 24},
      {"app_icon/32.png", 32},           {"app_icon/48.png", 48}, {"app_icon/64.png", 64},
      {"app_icon/128.png", 128},
  };
  for (const auto& [name, pixels] : images) {
    QTest::newRow(qPrintable(name)) << name << pixels;
    QString sharper = name;
    sharper.insert(sharper.lastIndexOf('.'), "@2x");
    QTest::newRow(qPrintable(sharper)) << sharper << pixels * 2;
  }
}

void AppImagesTest::bundledImages() {
  QFETCH(QString, name);
  QFETCH(int, pixels);
  const QString path = ":/assets/images/" + name;
  QVERIFY2(QFile::exists(path), qPrintable(path + " is not bundled"));
  QVERIFY2(QFile(path).size() > 0, qPrintable(path + " is empty"));
  QImageReader reader(path);
  QCOMPARE(reader.format(), QByteArray("png"));
  const QImage image = reader.read();
  QVERIFY2(!image.isNull(), qPrintable(path + ": " + reader.errorString()));
  QCOMPARE(image.size(), QSize(pixels, pixels));
  QVERIFY2(isDrawn(image), qPrintable(path + " is blank"));
}

void AppImagesTest::assetImageLoadsBundledFilesOnly() {
  for (const QString name : {"onboarding/hero_coin.png", "logo_mark.png", "logo.png", "desktop_app_icon.png"}) {
    QVERIFY2(!AuthLogoMark::assetImage(name).isNull(), qPrintable(name));
  }
  QVERIFY(AuthLogoMark::assetImage("missing.png").isNull());
  QVERIFY(AuthLogoMark(64).usesImage());
  BlockingWaitScreen wait("Please wait...");
  auto* icon = wait.findChild<QLabel*>("waitScreenIcon");
  QVERIFY(icon);
  QCOMPARE(icon->pixmap().deviceIndependentSize(),
           QSizeF(BlockingWaitScreen::kIconSize, BlockingWaitScreen::kIconSize));
}

void AppImagesTest::screensShowTheImages() {
  WelcomePage welcome;
  welcome.resize(1280, 800);
  welcome.show();
  QVERIFY(QTest::qWaitForWindowExposed(&welcome));
  QVERIFY(isBlue(centreOf(welcome.heroImage())));

  AuthShell shell(new QWidget, {.showBrand = true});
  shell.resize(1280, 800);
  shell.show();
  QVERIFY(QTest::qWaitForWindowExposed(&shell));
  // The pane draws the coin a little above its centre.
  QVERIFY(isBlue(centreOf(shell.heroPane())));
}

void AppImagesTest::missingImagesFallBack() {
  const ImagesRemoved removed;
  QVERIFY(AuthLogoMark::assetImage("logo_mark.png").isNull());
  QVERIFY(!AuthLogoMark(64).usesImage());
  QVERIFY(appIcon().isNull());
  BlockingWaitScreen wait("Please wait...");
  QVERIFY(!wait.findChild<QLabel*>("waitScreenIcon"));

  // The screens keep their near-black hero panels.
  WelcomePage welcome;
  welcome.resize(1280, 800);
  welcome.show();
  QVERIFY(QTest::qWaitForWindowExposed(&welcome));
  QVERIFY(!isBlue(centreOf(welcome.heroImage())));
  AuthShell shell(new QWidget, {.showBrand = true});
  shell.resize(1280, 800);
  shell.show();
  QVERIFY(QTest::qWaitForWindowExposed(&shell));
  QVERIFY(!isBlue(centreOf(shell.heroPane())));
}

void AppImagesTest::windowIconHasEverySize() {
  const QIcon icon = appIcon();
  QVERIFY(!icon.isNull());
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    QCOMPARE(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
  }
}

void AppImagesTest::startupSetsTheWindowIcon() {
  QApplication::setWindowIcon(QIcon());
  AppConfig::resetForTesting();
  auto started = startApp("/nonexistent/app_config.json");
  QVERIFY(started.configurationFailed);
  QVERIFY(!QApplication::windowIcon().isNull());
  QVERIFY(!started.window->windowIcon().isNull());
  AppConfig::initialize(test::writeTempConfig(Json{{"appName", "Quovana Dezivoz"}}));
}
