#pragma once
// The scripted terminal with trade books on its services, and a window with a
// page stack for the pages and sheets the trade book opens.

#include <QVBoxLayout>
#include <memory>

#include "core/utils/frame_coalescer.h"
#include "core/widgets/page_stack.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/forex_trade_book_model.h"

namespace qv::test {

// The scripted terminal (LIVE account active) with trade books on its services.
struct TradeBookFixture {
  ForexSessionHarness fx;

  explicit TradeBookFixture(bool start = true) {
    if (start) fx.startTerminal();
  }

  ForexTerminalServices services() {
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }
  std::shared_ptr<ForexSession> session() { return services().session; }

  // A model whose first refresh has ended.
  std::unique_ptr<ForexTradeBookModel> model() {
    auto made = std::make_unique<ForexTradeBookModel>(services());
    settled(*made);
    return made;
  }
  void settled(const ForexTradeBookModel& m) {
    test::waitUntil([&] { return !m.view().refreshing; });
    fx.settle(120);
  }
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }
  ForexAccount live() { return fx.s().accounts().at(0); }
  ForexAccount demo() { return fx.s().accounts().at(1); }
};

// A window with a page stack around `page`, so sheets and pushed pages have a home.
struct TradeBookWindow {
  QWidget window;
  PageStack* stack;

  explicit TradeBookWindow(QWidget* page, int width = 700, int height = 900) {
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PageStack(page);
    column->addWidget(stack);
    window.resize(width, height);
    window.show();
    QCoreApplication::processEvents();
  }
  template <class T>
  T* find() {
    return window.findChild<T*>();
  }
};

}  // namespace qv::test
