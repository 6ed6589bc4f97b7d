#pragma once
// The crypto news screen, pushed above the shell: "Crypto News", the tabs Latest,
// Trending, Categories and Bookmarks (changed only by a tap), the search field
// on every tab, the category chips on Categories, and one content area drawing
// the page's news state. The page owns its NewsBloc and closes it when it goes.

#include <QWidget>
#include <memory>
#include <optional>

#include "core/widgets/content_column.h"
#include "features/news/presentation/bloc/news_event.h"

class QAbstractButton;
class QLabel;
class QStackedWidget;

namespace qv {

class Clock;
class NewsBloc;
class NewsCategoryTabs;
class NewsImageLoader;
class NewsList;
class NewsSearchBar;
class NewsTabBar;
class PlainHttpClient;

class NewsPage : public QWidget {
  Q_OBJECT
 public:
  enum Tab { latest = 0, trending = 1, categories = 2, bookmarks = 3 };
  enum class View { none, loading, empty, error, list };
  static constexpr int kContentWidth = kContentMaxWidth;

  // `pictures` loads the article pictures (its own connection, no session).
  NewsPage(std::shared_ptr<NewsBloc> bloc, std::shared_ptr<PlainHttpClient> pictures, Clock& clock,
           QWidget* parent = nullptr);
  ~NewsPage() override;

  int currentTab() const { return currentTab_; }
  void tapTab(int index);
  View view() const;
  QString viewMessage() const;

  NewsBloc& bloc() const { return *bloc_; }
  NewsList* list() const { return list_; }
  NewsSearchBar* searchBar() const { return search_; }
  NewsCategoryTabs* categoryChips() const { return chips_; }
  QAbstractButton* retryButton() const { return retry_; }
  QAbstractButton* backButton() const { return back_; }
  QWidget* tabBar() const;

 private:
  void render();
  void onSearch(const QString& text);

  std::shared_ptr<NewsBloc> bloc_;
  std::shared_ptr<const NewsImageLoader> images_;
  int currentTab_ = latest;
  std::optional<NewsEvent> refreshEvent_;
  bool canLoadMore_ = false;

  QAbstractButton* back_;
  NewsTabBar* tabs_;
  NewsSearchBar* search_;
  NewsCategoryTabs* chips_;
  QStackedWidget* content_;
  QWidget* blank_;
  QWidget* loading_;
  QWidget* empty_;
  QLabel* emptyMessage_;
  QWidget* error_;
  QLabel* errorMessage_;
  QAbstractButton* retry_;
  NewsList* list_;
};

}  // namespace qv
