/*
 * Defines the events the news page sends to NewsBloc, as plain values joined in one variant.
 * NewsBloc::handle() tests for each alternative in turn, so a new event needs a struct, a place in
 * NewsEvent and a branch there; without the branch it is silently ignored.
 */
#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace qv {

// Load, refresh and load more always use the bloc's own category and pages of 20;
// their fields are carried as the page sends them.
struct NewsLoadRequested {
  std::optional<QString> category;
  int limit = 20;
  int offset = 0;
  bool operator==(const NewsLoadRequested&) const = default;
};
struct NewsRefreshRequested {
  std::optional<QString> category;
  int limit = 20;
  int offset = 0;
  bool operator==(const NewsRefreshRequested&) const = default;
};
// Has no offset, because the bloc keeps its own position in the list.
struct NewsLoadMoreRequested {
  std::optional<QString> category;
  int limit = 20;
  bool operator==(const NewsLoadMoreRequested&) const = default;
};
// Only the query is used: the bloc searches without a category for the first 20 matches.
struct NewsSearchRequested {
  QString query;
  std::optional<QString> category;
  int limit = 20;
  int offset = 0;
  bool operator==(const NewsSearchRequested&) const = default;
};
struct NewsCategoriesLoadRequested {
  bool operator==(const NewsCategoriesLoadRequested&) const = default;
};
struct NewsCategoryChanged {
  std::optional<QString> category;  // none: all categories
  bool operator==(const NewsCategoryChanged&) const = default;
};
struct NewsBookmarkRequested {
  QString newsId;
  bool operator==(const NewsBookmarkRequested&) const = default;
};
struct NewsRemoveBookmarkRequested {
  QString newsId;
  bool operator==(const NewsRemoveBookmarkRequested&) const = default;
};
struct NewsLoadBookmarkedRequested {
  bool operator==(const NewsLoadBookmarkedRequested&) const = default;
};
// The bloc reads neither field and asks for the first 10.
struct NewsLoadTrendingRequested {
  int limit = 10;
  int offset = 0;
  bool operator==(const NewsLoadTrendingRequested&) const = default;
};
// The bloc ignores an index outside 0 to 3.
struct NewsTabChanged {
  int tabIndex = 0;  // 0 Latest, 1 Trending, 2 Categories, 3 Bookmarks
  bool operator==(const NewsTabChanged&) const = default;
};

using NewsEvent =
    std::variant<NewsLoadRequested, NewsRefreshRequested, NewsLoadMoreRequested, NewsSearchRequested,
                 NewsCategoriesLoadRequested, NewsCategoryChanged, NewsBookmarkRequested, NewsRemoveBookmarkRequested,
                 NewsLoadBookmarkedRequested, NewsLoadTrendingRequested, NewsTabChanged>;

}  // namespace qv
