/*
 * Drives a pull-to-refresh frame with F5 and made-up wheel events, and checks when a refresh
 * starts and ends. Each test builds its own Frame, whose refresh raises started and then waits on
 * a manual clock, so it keeps running until the test advances that clock by 500 ms.
 */
#include "core/theme/pull_to_refresh_test.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/time/clock.h"
#include "core/widgets/pull_to_refresh.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// A window holding a tall list in a pull-to-refresh frame whose refresh takes
// 500 ms of a manual clock.
struct Frame {
  // Declared before window and so destroyed after it: the clock outlives the frame whose refresh
  // waits on it.
  ManualClock clock;
  int started = 0;
  // Read only after the delay, so a failing refresh still starts like any other.
  bool fail = false;
  QWidget window;
  PullToRefresh* frame;

  Frame() {
    auto* area = new QScrollArea;
    auto* list = new QLabel(QString("row\n").repeated(200));
    area->setWidget(list);
    frame = new PullToRefresh(area, [this]() -> QCoro::Task<void> {
      ++started;
      co_await clock.delay(500);
      if (fail) throw std::runtime_error("offline");
    });
    auto* column = new QVBoxLayout(&window);
    column->addWidget(frame);
    window.resize(300, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    area->setFocus();
  }

  void wheel(int notches) {
    QWidget* viewport = frame->area()->viewport();
    const QPoint at = viewport->rect().center();
    // An angle of 120 is one wheel notch; positive values scroll up.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }
};

}  // namespace

void PullToRefreshTest::f5RunsOneRefreshAtATime() {
  Frame f;
  QTest::keyClick(f.frame->area(), Qt::Key_F5);
  QCOMPARE(f.started, 1);
  QVERIFY(f.frame->isRefreshing());
  // A second F5 while it runs starts none.
  QTest::keyClick(f.frame->area(), Qt::Key_F5);
  QCOMPARE(f.started, 1);
  f.clock.advance(500);
  QVERIFY(!f.frame->isRefreshing());
  QTest::keyClick(f.frame->area(), Qt::Key_F5);
  QCOMPARE(f.started, 2);
  f.clock.advance(500);
}

void PullToRefreshTest::pullingPastTheTopRefreshes() {
  Frame f;
  QScrollBar* bar = f.frame->area()->verticalScrollBar();
  // Scrolling up inside the list is no pull.
  bar->setValue(bar->maximum() / 2);
  f.wheel(5);
  QCOMPARE(f.frame->pullProgress(), 0.0);
  bar->setValue(bar->minimum());
  f.wheel(1);
  // One notch is only part of a pull; the next two make three in all and start the refresh.
  QVERIFY(f.frame->pullProgress() > 0 && f.frame->pullProgress() < 1);
  QCOMPARE(f.started, 0);
  f.wheel(2);  // past the threshold
  QCOMPARE(f.started, 1);
  QVERIFY(f.frame->isRefreshing());
  f.wheel(5);  // no second refresh while one runs
  QCOMPARE(f.started, 1);
  test::saveScreen(&f.window, "pull_to_refresh_running");
  f.clock.advance(500);
  QVERIFY(!f.frame->isRefreshing());
  QCOMPARE(f.frame->pullProgress(), 0.0);
}

void PullToRefreshTest::aFailedRefreshStopsTheSpinner() {
  Frame f;
  f.fail = true;
  f.frame->refresh();
  QVERIFY(f.frame->isRefreshing());
  // The exception is thrown during this call, and the frame must still leave its refreshing state.
  f.clock.advance(500);
  QVERIFY(!f.frame->isRefreshing());
}
