#include "support/test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <clocale>
#include <ctime>

namespace qv::test {

QString screensDir() {
  QString dir = qEnvironmentVariable("QV_SCREENS_DIR");
  if (dir.isEmpty()) dir = QDir::currentPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return dir;
}

QString saveScreen(QWidget* widget, const QString& name) {
  widget->ensurePolished();
  if (!widget->isVisible()) widget->show();
  QCoreApplication::processEvents();
  const QString path = screensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
  widget->grab().save(path, "PNG");
  return path;
}

void useTerminalTestSettings() {
  qputenv("TZ", "UTC");
  tzset();
  std::setlocale(LC_ALL, "C");
  QLocale::setDefault(QLocale::c());
  qputenv("QT_SCALE_FACTOR", "1");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

static QTemporaryDir& tempDir() {
  static QTemporaryDir dir;
  return dir;
}

QString writeTempFile(const QByteArray& content, const QString& name) {
  static int counter = 0;
  const QString path = tempDir().path() + QStringLiteral("/%1-%2").arg(++counter).arg(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write temp file");
  f.write(content);
  return path;
}

QString refusedUrl() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString writeTempConfig(const Json& config) {
  return writeTempFile(QByteArray::fromStdString(config.dump()), QStringLiteral("app_config.json"));
}

QString freshTempPath(const QString& name) {
  static int counter = 0;
  return tempDir().path() + QStringLiteral("/fresh-%1/").arg(++counter) + name;
}

void type(QLineEdit* field, const QString& text) {
  field->clear();
  field->insert(text);
}

void doubleClickAt(QWidget* target, QPoint pos, const std::function<void()>& between) {
  // Widgets just built take their places first.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QWindow* window = target->window()->windowHandle();
  if (pos.isNull()) pos = target->rect().center();
  const QPointF global = target->mapToGlobal(QPointF(pos));
  const QPointF local = window->mapFromGlobal(global.toPoint());
  // Event times after anything QTest sent, which go on from after these.
  const int first = QTest::lastMouseTimestamp + QTest::mouseDoubleClickInterval;
  const auto click = [&](int at) {
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, at);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, at + 10);
    QCoreApplication::processEvents();
  };
  click(first);
  if (between) between();
  click(first + 100);
  QTest::lastMouseTimestamp = first + 110 + QTest::mouseDoubleClickInterval;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

qint64 utcMs(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

std::vector<std::string> jsonKeys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace qv::test
