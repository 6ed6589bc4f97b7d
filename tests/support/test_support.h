#pragma once
// Shared helpers of the test programs.

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/json/json_reader.h"
#include "core/widgets/wheel_needs_focus.h"

class QLineEdit;

namespace qv::test {

// Where screen captures go (build/screens by default).
QString screensDir();
// Renders `widget` and saves it as <screens>/<name>.png; returns the file path.
QString saveScreen(QWidget* widget, const QString& name);

// Writes `content` to a fresh temporary file and returns its path (kept for the run).
QString writeTempFile(const QByteArray& content, const QString& name = QStringLiteral("file.json"));
QString writeTempConfig(const Json& config);
// A path named `name` in a fresh empty folder of its own; nothing exists there yet.
QString freshTempPath(const QString& name);

// An address of 127.0.0.1 on which nothing listens: connections are refused.
QString refusedUrl();

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Milliseconds since the epoch of an ISO 8601 time ("2024-03-12T12:00:00Z").
qint64 utcMs(const char* iso);
// The keys of a JSON object in their stored order.
std::vector<std::string> jsonKeys(const Json& object);

// Runs the event loop until `task` completes; throws when it takes longer than `timeoutMs`.
template <class T>
T await(QCoro::Task<T>&& task, int timeoutMs = 10000) {
  QEventLoop loop;
  bool done = false;
  bool timedOut = false;
  std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
  std::exception_ptr error;
  auto runner = [&]() -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        value.emplace(co_await task);
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = runner();
  if (!done) {
    QTimer::singleShot(timeoutMs, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    loop.exec();
  }
  if (timedOut && !done) throw std::runtime_error("task did not complete in time");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

// Replaces the text of `field` as typing would (its edit signals fire).
void type(QLineEdit* field, const QString& text);

// Turns the mouse wheel over the centre of `widget` by `notches` (positive: up).
void turnWheelOver(QWidget* widget, int notches);

// Faults of the laid-out widgets under `root`, one line each: a shown child
// that overlaps a shown sibling of the same layout or reaches outside its
// parent, a button shorter or narrower than its size hint. Empty when the
// layout holds.
QStringList layoutFaults(const QWidget* root);

// The text a widget's tooltip shows, as Qt renders it (markup when it looks
// like markup, else the text itself).
QString shownToolTip(const QWidget* widget);

// Spins the event loop until `condition` holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A left double click at `pos` of `target` (its centre when null), delivered to its
// window as the platform delivers one, so each press reaches whatever is under the
// pointer then. `between` runs after the first click (what happens in the 100 ms
// before the second one: an answer arrives, rows move, a sheet closes).
void doubleClickAt(QWidget* target, QPoint pos = {}, const std::function<void()>& between = {});

// A hand on the mouse: the press goes to the widget under the pointer, and the
// moves and the release to that same widget, as the window system's implicit
// grab sends them; a widget that ignores one passes it on to its parent. Points
// are in the area's coordinates.
class PointerHand {
 public:
  explicit PointerHand(QWidget* area) : area_(area) {}

  // A left-button press; returns the widget that got it.
  QWidget* press(QPoint at);
  void move(QPoint to);
  void release(QPoint at);

 private:
  QWidget* area_;
  QWidget* grabbed_ = nullptr;
};

// The scroll arrows a drop-down's popup list shows (the style's popup shows them
// when its rows do not all fit).
int visibleScrollArrows(const QWidget* popup);

// The settings of the terminal's screen tests, so captures and texts do not
// depend on the machine: UTC, the C locale and a scale factor of 1. Call it
// before the application object exists.
void useTerminalTestSettings();

// Runs several QTest classes in one program; with QV_TEST_CLASS set, only the
// class of that name (its functions named on the command line, as QTest takes them).
template <class T>
int runOne(int argc, char** argv) {
  T t;
  const QByteArray only = qgetenv("QV_TEST_CLASS");
  if (!only.isEmpty() && only != t.metaObject()->className()) return 0;
  return QTest::qExec(&t, argc, argv);
}

template <class... Tests>
int runAll(int argc, char** argv) {
  int status = 0;
  ((status |= runOne<Tests>(argc, argv)), ...);
  return status;
}

}  // namespace qv::test

#define QV_TEST_MAIN_CORE(...)                        \
  int main(int argc, char** argv) {                   \
    QCoreApplication app(argc, argv);                 \
    return qv::test::runAll<__VA_ARGS__>(argc, argv); \
  }

// Screens get the app-wide rules start-up installs for widgets.
#define QV_TEST_MAIN_GUI(...)                         \
  int main(int argc, char** argv) {                   \
    QApplication app(argc, argv);                     \
    qv::wheelChangesOnlyFocusedFields(app);           \
    return qv::test::runAll<__VA_ARGS__>(argc, argv); \
  }

// A GUI test program of terminal screens (see useTerminalTestSettings).
#define QV_TEST_MAIN_TERMINAL(...)                    \
  int main(int argc, char** argv) {                   \
    qv::test::useTerminalTestSettings();              \
    QApplication app(argc, argv);                     \
    qv::wheelChangesOnlyFocusedFields(app);           \
    return qv::test::runAll<__VA_ARGS__>(argc, argv); \
  }
