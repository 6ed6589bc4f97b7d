#pragma once
// The support desk's entry screen: "Support Tickets" with the filter button, the
// search box and the create button, then the list by the state of the page's own
// ticket-list holder (loading, error, the tickets, or the empty view), and the live
// chat button. Scrolling to 90 % loads the next page; pulling down refreshes. A
// live chat row opens the live chat, any other the ticket's thread.

#include <QWidget>
#include <memory>

#include "core/utils/debouncer.h"
#include "features/support/presentation/bloc/support_tickets_bloc.h"
#include "features/support/presentation/pages/support_desk_dependencies.h"

class QLineEdit;
class QAction;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QAbstractButton;
class QToolButton;
class QVBoxLayout;

namespace qv {

class CircularProgressIndicator;
class ErrorWidget;
class LiveChatFab;
class LoadingWidget;
class PullToRefresh;
class TicketCard;

class SupportTicketsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kSearchPauseMs = 500;
  static constexpr double kLoadMoreShare = 0.9;
  static constexpr int kContentWidth = 920;

  // Starts loading page 1 without filters at once.
  explicit SupportTicketsPage(SupportDeskDependencies deps, QWidget* parent = nullptr);

  SupportTicketsBloc& bloc() const { return *bloc_; }
  QAbstractButton* backButton() const { return back_; }
  QToolButton* filterButton() const { return filter_; }
  QLineEdit* searchField() const { return search_; }
  QAction* clearSearchAction() const { return clearSearch_; }
  QToolButton* createButton() const { return create_; }
  QWidget* currentView() const;
  LoadingWidget* loadingView() const { return loading_; }
  ErrorWidget* errorView() const { return error_; }
  QWidget* listView() const { return listView_; }
  QWidget* emptyView() const { return empty_; }
  QPushButton* emptyCreateButton() const { return emptyCreate_; }
  QScrollArea* scrollArea() const { return scroll_; }
  PullToRefresh* pullToRefresh() const { return pull_; }
  const QList<TicketCard*>& cards() const { return cards_; }
  // The progress row under the list while a refresh runs.
  QWidget* refreshingRow() const { return refreshingRow_; }
  LiveChatFab* liveChatButton() const { return fab_; }
  bool hasPendingSearch() const { return debouncer_.isPending(); }

  // The actions behind the buttons, the rows and the search box.
  QCoro::Task<void> showFilterSheet();
  QCoro::Task<void> openCreateTicket();
  void openTicket(const SupportTicketEntity& ticket);
  void clearSearch();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildSearchRow();
  QWidget* buildListView();
  QWidget* buildEmptyView();
  void onSearchEdited(const QString& text);
  void onScroll();
  void render();
  void renderList(const QList<SupportTicketEntity>& tickets, bool refreshing);
  void placeFab();

  SupportDeskDependencies deps_;
  std::shared_ptr<SupportTicketsBloc> bloc_;
  Debouncer debouncer_;
  QAbstractButton* back_;
  QToolButton* filter_;
  QLineEdit* search_ = nullptr;
  QAction* clearSearch_ = nullptr;
  QToolButton* create_ = nullptr;
  QStackedWidget* views_;
  LoadingWidget* loading_;
  ErrorWidget* error_;
  QWidget* listView_;
  QScrollArea* scroll_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QWidget* refreshingRow_ = nullptr;
  QWidget* empty_;
  QPushButton* emptyCreate_ = nullptr;
  LiveChatFab* fab_;
  QList<TicketCard*> cards_;
  QList<SupportTicketEntity> shownTickets_;
};

}  // namespace qv
