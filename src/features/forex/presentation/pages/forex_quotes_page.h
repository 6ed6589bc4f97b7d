#pragma once
// The quotes tab: the live watchlist of the active account, one row per symbol
// with its bid, ask and spread; a price that moved shows the direction of its
// last change.

#include <memory>

#include "core/time/clock.h"
#include "core/widgets/tab_placeholder_page.h"

class QTableView;

namespace qv {

class ForexSession;
class ForexWebSocketService;
class LiveQuoteBoard;
class ThemedLabel;

class ForexQuotesPage : public TabPlaceholderPage {
  Q_OBJECT
 public:
  // The session and the socket come from the page's owner (the home shell);
  // without them the page shows its title only.
  ForexQuotesPage(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                  Clock& clock = Clock::system(), QWidget* parent = nullptr);

  // None without a session and socket.
  LiveQuoteBoard* board() const { return board_; }
  QTableView* table() const { return table_; }
  // The text shown instead of the table while it has no rows; empty otherwise.
  QString emptyText() const;

 private:
  void render();
  void applyTheme();

  LiveQuoteBoard* board_ = nullptr;
  QTableView* table_ = nullptr;
  ThemedLabel* empty_ = nullptr;
};

}  // namespace qv
