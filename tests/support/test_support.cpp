/*
 * Helpers that make widget and file tests repeatable: fixed locale and time zone, temporary files,
 * screen captures, synthetic input and checks of laid-out widgets. Captures, double clicks and
 * waitUntil() process Qt events themselves, so handlers of the code under test can run inside
 * these calls. The file helpers share one temporary directory per process and number their paths,
 * so equal names do not collide.
 */
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QWheelEvent>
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
  // Lets pending layout and paint work finish, so the capture shows the settled widget.
  QCoreApplication::processEvents();
  const QString path = screensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
  widget->grab().save(path, "PNG");
  return path;
}

// Has to run before the application object is created, since Qt reads the scaling variables while
// starting up.
void useTerminalTestSettings() {
  qputenv("TZ", "UTC");
  tzset();
  std::setlocale(LC_ALL, "C");
  QLocale::setDefault(QLocale::c());
  qputenv("QT_SCALE_FACTOR", "1");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

// Created on first use and removed with its contents when the program ends, so the paths are valid
// only during the run.
static QTemporaryDir& tempDir() {
  static QTemporaryDir dir;
  return dir;
}

// The counter goes before the name, as in "1-app_config.json", so the suffix survives. The file is
// closed by the time the caller gets the path.
QString writeTempFile(const QByteArray& content, const QString& name) {
  static int counter = 0;
  const QString path = tempDir().path() + QStringLiteral("/%1-%2").arg(++counter).arg(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write temp file");
  f.write(content);
  return path;
}

// Listens on a port picked by the system, then closes it: the address is well formed, but nobody
// answers there.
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

// Only makes up a path, such as "fresh-1/" plus the name; neither the directory nor the file is
// created.
QString freshTempPath(const QString& name) {
  static int counter = 0;
  return tempDir().path() + QStringLiteral("/fresh-%1/").arg(++counter) + name;
}

namespace {

QString widgetName(const QWidget* w) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += '#' + w->objectName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()) {
    name += " \"" + button->text() + '"';
  }
  return name;
}

// Walks the tree depth first. Each placed child is compared with the siblings collected before it,
// so a pair is reported once.
void collectLayoutFaults(const QWidget* parent, QStringList& faults) {
  QList<const QWidget*> managed;
  for (const QObject* child : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(child);
    if (!w || w->isWindow() || !w->isVisibleTo(parent)) continue;
    collectLayoutFaults(w, faults);
    // Only widgets a layout places count: overlays may lie over their siblings.
    if (parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0) {
      bool inNested = false;
      // indexOf() sees only a layout's direct items, so nested layouts have to be asked one by
      // one.
      for (const QLayout* l : parent->layout()->findChildren<const QLayout*>()) {
        inNested = inNested || l->indexOf(const_cast<QWidget*>(w)) >= 0;
      }
      if (!inNested) continue;
    }
    if (!parent->layout()) continue;
    if (!parent->rect().contains(w->geometry())) {
      faults << QStringLiteral("%1 at (%2,%3 %4x%5) is clipped by %6 (%7x%8)")
                    .arg(widgetName(w))
                    .arg(w->x())
                    .arg(w->y())
                    .arg(w->width())
                    .arg(w->height())
                    .arg(widgetName(parent))
                    .arg(parent->width())
                    .arg(parent->height());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      const QSize hint = button->sizeHint();
      // Height must reach the size hint, but width may shrink to the minimum hint: with hints of
      // 120 and 80, a button 90 wide passes.
      if (button->height() < hint.height() || button->width() < qMin(hint.width(), button->minimumSizeHint().width())) {
        faults << QStringLiteral("%1 is %2x%3, below its size hint %4x%5")
                      .arg(widgetName(w))
                      .arg(w->width())
                      .arg(w->height())
                      .arg(hint.width())
                      .arg(hint.height());
      }
    }
    for (const QWidget* other : managed) {
      const QRect overlap = other->geometry() & w->geometry();
      // An overlap one pixel wide or high is tolerated, so touching borders are no fault.
      if (overlap.width() > 1 && overlap.height() > 1) {
        faults << QStringLiteral("%1 overlaps %2 in %3 (%4,%5 %6x%7)")
                      .arg(widgetName(w), widgetName(other), widgetName(parent))
                      .arg(overlap.x())
                      .arg(overlap.y())
                      .arg(overlap.width())
                      .arg(overlap.height());
      }
    }
    managed << w;
  }
}

}  // namespace

QString shownToolTip(const QWidget* widget) {
  const QString tip = widget->toolTip();
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

QStringList layoutFaults(const QWidget* root) {
  QStringList faults;
  collectLayoutFaults(root, faults);
  return faults;
}

// One notch is 120 units of angle; positive notches turn the wheel away from the user.
void turnWheelOver(QWidget* widget, int notches) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
}

// insert() validates its result, unlike setText(), so a validator can turn the text down as it
// would typed input.
void type(QLineEdit* field, const QString& text) {
  field->clear();
  field->insert(text);
}

int visibleScrollArrows(const QWidget* popup) {
  int arrows = 0;
  for (const QWidget* child : popup->findChildren<QWidget*>()) {
    // The arrow class is private to Qt, so it can only be recognised by name.
    arrows += child->isVisible() && QByteArrayView(child->metaObject()->className()) == "QComboBoxPrivateScroller";
  }
  return arrows;
}

// Feeds the events in at window level, so Qt itself decides whether the presses form a double
// click, even if the callback replaces the widget in between. The target's window must have been
// shown. A null position means the centre.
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
  // With first at 1500, the presses come at 1500 and 1600 and the last release at 1610; moving the
  // clock on from there keeps a later click from joining this pair.
  QTest::lastMouseTimestamp = first + 110 + QTest::mouseDoubleClickInterval;
}

// Remembers the widget under the pointer, or the area itself if no child is there. Later moves and
// releases go to that widget even when the pointer has left it, as with a real grab, so press()
// must come first.
QWidget* PointerHand::press(QPoint at) {
  QWidget* under = area_->childAt(at);
  grabbed_ = under ? under : area_;
  QTest::mousePress(grabbed_, Qt::LeftButton, {}, grabbed_->mapFrom(area_, at));
  return grabbed_;
}

void PointerHand::move(QPoint to) {
  QTest::mouseMove(grabbed_, grabbed_->mapFrom(area_, to));
}

void PointerHand::release(QPoint at) {
  QTest::mouseRelease(grabbed_, Qt::LeftButton, {}, grabbed_->mapFrom(area_, at));
}

// Tests the condition before the clock, so one that already holds succeeds even with a timeout of
// zero.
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

// Text ending in "Z" is read as UTC: "1970-01-01T00:00:01Z" gives 1000. Without a zone it counts
// as local time.
qint64 utcMs(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

// Keeps the object's own iteration order, so a test can compare the order as well as the names.
std::vector<std::string> jsonKeys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace qv::test
