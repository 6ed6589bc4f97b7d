/*
 * Holds what the news page can show, one struct per kind of view, joined in a variant so that
 * exactly one is current. NewsBloc builds a state from its stored lists, and NewsPage::render()
 * picks the view from the alternative it finds. The states compare by value, articles included.
 */
#pragma once
// The news page's states. Every list state carries its own copy of the
// bookmarked ids as they stood when it was emitted.

#include <QList>
#include <QStringList>
#include <optional>
#include <variant>

#include "features/news/domain/entities/news_entity.h"

namespace qv {

struct NewsInitial {
  bool operator==(const NewsInitial&) const = default;
};
struct NewsLoading {
  bool operator==(const NewsLoading&) const = default;
};
struct NewsLoaded {
  QList<NewsEntity> news;
  QList<NewsCategoryEntity> categories;
  std::optional<QString> selectedCategory;
  bool hasReachedMax = false;
  // True while a refresh is out; the old articles stay in news until the answer comes.
  bool isRefreshing = false;
  QStringList bookmarkedIds;
  bool operator==(const NewsLoaded&) const = default;
};
struct NewsSearchLoaded {
  QList<NewsEntity> news;
  // Kept so that a refresh can repeat the same search.
  QString query;
  bool hasReachedMax = false;
  QStringList bookmarkedIds;
  bool operator==(const NewsSearchLoaded&) const = default;
};
struct NewsTrendingLoaded {
  QList<NewsEntity> news;
  QStringList bookmarkedIds;
  bool operator==(const NewsTrendingLoaded&) const = default;
};
struct NewsBookmarkedLoaded {
  QList<NewsEntity> news;
  QStringList bookmarkedIds;
  bool operator==(const NewsBookmarkedLoaded&) const = default;
};
// Emitted for a search, trending or bookmarks fetch without articles; an empty latest or category
// list stays a NewsLoaded.
struct NewsEmpty {
  QString message;
  bool operator==(const NewsEmpty&) const = default;
};
struct NewsError {
  QString message;
  bool operator==(const NewsError&) const = default;
};

using NewsState = std::variant<NewsInitial, NewsLoading, NewsLoaded, NewsSearchLoaded, NewsTrendingLoaded,
                               NewsBookmarkedLoaded, NewsEmpty, NewsError>;

}  // namespace qv
