#include "app/app_images_test.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/app_icon.h"
#include "app/app_startup.h"
#include "app/blocking_wait_screen.h"
#include "core/config/app_config.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "features/auth/presentation/widgets/fitted_image.h"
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
  // A wait screen replaced before it shows (the launch's quick session check)
  // decodes nothing; shown, it draws the icon at its size.
  QVERIFY(icon->pixmap().isNull());
  wait.show();
  QCOMPARE(icon->pixmap().deviceIndependentSize(),
           QSizeF(BlockingWaitScreen::kIconSize, BlockingWaitScreen::kIconSize));
  QVERIFY(isDrawn(icon->pixmap().toImage()));
}

void AppImagesTest::screensShowTheImages() {
  WelcomePage welcome;
  welcome.resize(1280, 800);
  welcome.show();
  QVERIFY(QTest::qWaitForWindowExposed(&welcome));
  QTRY_VERIFY(isBlue(centreOf(welcome.heroImage())));

  AuthShell shell(new QWidget, {.showBrand = true});
  shell.resize(1280, 800);
  shell.show();
  QVERIFY(QTest::qWaitForWindowExposed(&shell));
  // The pane draws the coin a little above its centre.
  QTRY_VERIFY(isBlue(centreOf(shell.heroPane())));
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

namespace {
const QString kHero = ":/assets/images/onboarding/hero_coin.png";
}

void AppImagesTest::heroDecodedAtTheDrawnSize_data() {
  QTest::addColumn<QSizeF>("box");
  QTest::addColumn<qreal>("ratio");
  QTest::addColumn<int>("least");
  QTest::addColumn<int>("most");
  // The welcome page's hero in a 1280x800 window, on a plain and a double-density screen.
  QTest::newRow("530 px") << QSizeF(530, 530) << 1.0 << 530 << 576;
  QTest::newRow("530 px at 2x") << QSizeF(530, 530) << 2.0 << 1060 << 1088;
  // The box's shape does not matter: the square fits its smaller side.
  QTest::newRow("wide box") << QSizeF(900, 300) << 1.0 << 300 << 320;
  QTest::newRow("tiny") << QSizeF(3, 3) << 1.0 << 3 << 64;
  // Past the double-size drawing nothing larger is made up.
  QTest::newRow("larger than any drawing") << QSizeF(2000, 2000) << 1.0 << 1600 << 1600;
}

void AppImagesTest::heroDecodedAtTheDrawnSize() {
  QFETCH(QSizeF, box);
  QFETCH(qreal, ratio);
  QFETCH(int, least);
  QFETCH(int, most);
  QWidget owner;
  FittedImage hero(kHero, &owner);
  QCOMPARE(hero.storedSize(), QSize(800, 800));
  QVERIFY(hero.keptSize().isEmpty());         // nothing decoded before it is drawn
  QVERIFY(hero.fitted(box, ratio).isNull());  // the first frame does not wait for it
  QTRY_VERIFY(!hero.fitted(box, ratio).isNull());
  const QPixmap image = hero.fitted(box, ratio);
  QCOMPARE(image.width(), image.height());
  QVERIFY2(image.width() >= least && image.width() <= most, qPrintable(QString::number(image.width())));
  QVERIFY(isBlue(image.toImage().pixelColor(image.width() / 2, image.height() / 2)));

  FittedImage missing(":/assets/images/missing.png", &owner);
  QVERIFY(missing.isNull());
  QVERIFY(missing.fitted(box, ratio).isNull());
}

void AppImagesTest::heroKeptWhileTheBoxChangesLittle() {
  QWidget owner;
  FittedImage hero(kHero, &owner);
  // The image once a decoding for a box of `side` has ended (null if none does).
  const auto settled = [&hero](int side) {
    const QSizeF box(side, side);
    const bool ended = test::waitUntil([&] { return hero.fitted(box, 1.0).width() >= std::min(side, 1600); }, 10'000);
    return ended ? hero.fitted(box, 1.0) : QPixmap();
  };
  const qint64 first = settled(530).cacheKey();
  // A window resized by a few pixels draws the image it has.
  QCOMPARE(hero.fitted(QSizeF(560, 560), 1.0).cacheKey(), first);
  QCOMPARE(hero.fitted(QSizeF(500, 500), 1.0).cacheKey(), first);
  // Past what it holds, it is decoded again at the new size; what it had is drawn meanwhile.
  QCOMPARE(hero.fitted(QSizeF(600, 600), 1.0).cacheKey(), first);
  QVERIFY(settled(600).width() >= 600);
  // Far below what it holds, too.
  hero.fitted(QSizeF(200, 200), 1.0);
  QTRY_VERIFY(hero.keptSize().width() <= 256);
  // The largest drawing is kept for any larger box.
  const qint64 largest = settled(1700).cacheKey();
  QCOMPARE(hero.fitted(QSizeF(1900, 1900), 1.0).cacheKey(), largest);
}

// A PNG's size is read from its header; what is not a whole header has no size.
void AppImagesTest::storedSizeOfFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QSize>("size");
  const auto png = [](QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(&buffer, "PNG");
    return bytes;
  };
  const QByteArray wide = png(QSize(300, 7));
  QTest::newRow("png") << wide << "a.png" << QSize(300, 7);
  QTest::newRow("upper-case suffix") << wide << "a.PNG" << QSize(300, 7);
  QTest::newRow("header only") << wide.left(24) << "a.png" << QSize(300, 7);
  QTest::newRow("cut in the header") << wide.left(23) << "a.png" << QSize();
  QTest::newRow("empty") << QByteArray() << "a.png" << QSize();
  QTest::newRow("not a png") << QByteArray(64, 'x') << "a.png" << QSize();
  QByteArray noHeaderChunk = wide;
  noHeaderChunk.replace(12, 4, "IDAT");
  QTest::newRow("no IHDR first") << noHeaderChunk << "a.png" << QSize();
  QByteArray zeroWidth = wide;
  zeroWidth.replace(16, 4, QByteArray(4, '\0'));
  QTest::newRow("zero width") << zeroWidth << "a.png" << QSize();
  QByteArray hugeHeight = wide;
  hugeHeight.replace(20, 4, QByteArray(4, '\xff'));
  QTest::newRow("height past int") << hugeHeight << "a.png" << QSize();
  // Other formats still go through the image reader.
  QByteArray bmp;
  {
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImage image(QSize(5, 4), QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(&buffer, "BMP");
  }
  QTest::newRow("bmp") << bmp << "a.bmp" << QSize(5, 4);
}

void AppImagesTest::storedSizeOfFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, name);
  QFETCH(QSize, size);
  QTemporaryDir dir;
  QFile file(dir.filePath(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
  file.close();
  QWidget owner;
  FittedImage image(file.fileName(), &owner);
  QCOMPARE(image.storedSize(), size);
  QCOMPARE(image.isNull(), size.isEmpty());
  if (!size.isEmpty() && bytes.size() > 24) {
    QTRY_VERIFY(!image.fitted(QSizeF(size), 1.0).isNull());
    QCOMPARE(image.fitted(QSizeF(size), 1.0).size(), size);
  }
}

// The client's own images name their format, so Qt's reader goes straight to that
// format's reader; left to detect the format, it loads every image format plugin
// installed to ask each one first (on the interface thread for the window icon).
// Checked in a process of its own: the screen captures of other tests load every
// plugin (Qt's image writer asks each one).
void AppImagesTest::ownImagesLoadNoFormatPlugin() {
  const auto formatPluginsLoaded = [] {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll().count("/imageformats/") : qsizetype(-1);
  };
  if (formatPluginsLoaded() < 0) QSKIP("this system does not list a process's mappings");
  const char* alone = "QV_IMAGES_TEST_ALONE";
  if (qEnvironmentVariableIsSet(alone)) {
    QWidget owner;
    FittedImage hero(kHero, &owner);
    const bool decoded = test::waitUntil([&] { return !hero.fitted(QSizeF(530, 530), 1.0).isNull(); });
    const QIcon icon = appIcon();
    const bool drawn = !icon.pixmap(QSize(16, 16), 1.0).isNull() && !icon.pixmap(QSize(256, 256), 1.0).isNull();
    std::fflush(nullptr);
    std::_Exit(!decoded || !drawn ? 2 : formatPluginsLoaded() == 0 ? 0 : 3);
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(alone), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("ownImagesLoadNoFormatPlugin")});
  QVERIFY(child.waitForFinished(60'000));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  // 2: an image did not load; 3: a format plugin was loaded.
  QVERIFY2(child.exitCode() == 0, qPrintable(QStringLiteral("exit code %1").arg(child.exitCode())));
}

void AppImagesTest::windowIconHasEverySize() {
  const QIcon icon = appIcon();
  QVERIFY(!icon.isNull());
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    QCOMPARE(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
  }
}

void AppImagesTest::windowIconDrawsEachSizeFromItsOwnFile_data() {
  QTest::addColumn<QSize>("asked");
  QTest::addColumn<qreal>("ratio");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QSize>("pixels");
  // The small sizes are drawn bolder: each is its own file, never the large one scaled.
  QTest::newRow("16") << QSize(16, 16) << 1.0 << "app_icon/16.png" << QSize(16, 16);
  QTest::newRow("48") << QSize(48, 48) << 1.0 << "app_icon/48.png" << QSize(48, 48);
  QTest::newRow("256") << QSize(256, 256) << 1.0 << "desktop_app_icon.png" << QSize(256, 256);
  QTest::newRow("32 at 2x") << QSize(32, 32) << 2.0 << "app_icon/64.png" << QSize(64, 64);
  // Between two sizes: the next larger one, scaled down; past the largest: the largest.
  QTest::newRow("20") << QSize(20, 20) << 1.0 << "app_icon/24.png" << QSize(20, 20);
  QTest::newRow("512") << QSize(512, 512) << 1.0 << "desktop_app_icon.png" << QSize(256, 256);
}

void AppImagesTest::windowIconDrawsEachSizeFromItsOwnFile() {
  QFETCH(QSize, asked);
  QFETCH(qreal, ratio);
  QFETCH(QString, file);
  QFETCH(QSize, pixels);
  const QIcon icon = appIcon();
  const QImage drawn = icon.pixmap(asked, ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QCOMPARE(drawn.size(), pixels);
  QImage source(":/assets/images/" + file);
  if (source.size() != pixels) source = source.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The same drawing: alike pixel by pixel, up to the scaler's rounding.
  int worst = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const QRgb a = drawn.pixel(x, y);
      const QRgb b = source.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
    }
  }
  QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
  // A window's icon paints the same drawing.
  QImage painted(asked * ratio, QImage::Format_ARGB32_Premultiplied);
  painted.setDevicePixelRatio(ratio);
  painted.fill(Qt::transparent);
  QPainter painter(&painted);
  icon.paint(&painter, QRect(QPoint(0, 0), asked));
  painter.end();
  QVERIFY(isDrawn(painted));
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
