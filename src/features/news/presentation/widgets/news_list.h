#pragma once
// The article list: one card per article under pull to refresh, and a "Load More"
// row while the list is not at its end (nothing loads by itself). An empty list
// shows "No news available". Showing the same articles again only changes the
// marks, so a bookmark springs in place; a longer list that starts with the shown
// one adds its new cards below.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "features/news/domain/entities/news_entity.h"

class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace qv {

class NewsImageLoader;
class NewsItem;
class PullToRefresh;

// The news screens' filled action button (Retry, Load more) in the theme of
// `button`, kept up to date across theme changes.
void styleNewsActionButton(QPushButton* button);

class NewsList : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> refresh;
    std::function<void()> loadMore;
    std::function<void(const NewsEntity&)> open;
    // Called with the article and whether it is marked now.
    std::function<void(const NewsEntity&, bool)> toggleBookmark;
  };

  NewsList(Actions actions, std::shared_ptr<const NewsImageLoader> images, std::function<QDateTime()> now,
           QWidget* parent = nullptr);

  void show(const QList<NewsEntity>& news, const QStringList& bookmarkedIds, bool hasReachedMax);

  QList<NewsItem*> cards() const { return cards_; }
  QPushButton* loadMoreButton() const { return loadMore_; }
  QScrollArea* scrollArea() const { return area_; }
  PullToRefresh* pullToRefresh() const { return pull_; }
  bool showsEmptyView() const;

 private:
  NewsItem* makeCard(const NewsEntity& news, bool marked);

  Actions actions_;
  std::shared_ptr<const NewsImageLoader> images_;
  std::function<QDateTime()> now_;
  QList<NewsEntity> shown_;
  QList<NewsItem*> cards_;
  QStackedLayout* stack_;
  QWidget* empty_;
  QScrollArea* area_;
  PullToRefresh* pull_;
  QVBoxLayout* column_;
  QPushButton* loadMore_;
};

}  // namespace qv
