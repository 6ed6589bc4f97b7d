#pragma once
// The news page's state machine: latest, per-category, trending and bookmarked
// lists, each reused for 5 minutes after its fetch, and the bookmarked ids from
// which every list view marks its articles.
//
// One fetch per list at a time: a load more or refresh of a list whose fetch is
// still out is ignored (it would ask for the same offset twice). Search results
// have no further pages: load more does nothing while they are shown.

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/news/presentation/bloc/news_event.h"
#include "features/news/presentation/bloc/news_state.h"

namespace qv {

class GetLatestNewsUseCase;
class GetTrendingNewsUseCase;
class SearchNewsUseCase;
class GetNewsCategoriesUseCase;
class NewsRepository;

class NewsBloc : public Bloc<NewsEvent, NewsState> {
  Q_OBJECT
 public:
  static constexpr qint64 kFreshForMs = 300'000;
  static constexpr int kPageSize = 20;
  static inline const QString kNoSearchMatches = QStringLiteral("No news found for your search");
  static inline const QString kNoBookmarks = QStringLiteral("No bookmarked news found");
  static inline const QString kNoTrending = QStringLiteral("No trending news found");

  // Starts reading the bookmarked ids at once; their failure is ignored.
  NewsBloc(std::shared_ptr<GetLatestNewsUseCase> latest, std::shared_ptr<GetTrendingNewsUseCase> trending,
           std::shared_ptr<SearchNewsUseCase> search, std::shared_ptr<GetNewsCategoriesUseCase> categories,
           std::shared_ptr<NewsRepository> repository, Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(NewsEvent event) override;

 private:
  QCoro::Task<void> initializeBookmarkedIds();
  QCoro::Task<void> load();
  QCoro::Task<void> refresh();
  QCoro::Task<void> loadMore();
  QCoro::Task<void> search(QString query);
  QCoro::Task<void> loadCategories();
  QCoro::Task<void> changeCategory(std::optional<QString> category);
  QCoro::Task<void> bookmark(QString id);
  QCoro::Task<void> removeBookmark(QString id);
  QCoro::Task<void> loadBookmarked();
  QCoro::Task<void> loadTrending();
  void changeTab(int index);

  bool isFresh(const std::optional<qint64>& stampMs) const;
  bool isCategoryFresh(const QString& key) const;
  void emitLatestView(const QList<NewsEntity>& news, bool hasReachedMax);
  void updateBookmarkedState();
  void emitError(const QString& message) { emitState(NewsError{message}); }

  std::shared_ptr<GetLatestNewsUseCase> latest_;
  std::shared_ptr<GetTrendingNewsUseCase> trending_;
  std::shared_ptr<SearchNewsUseCase> search_;
  std::shared_ptr<GetNewsCategoriesUseCase> categories_;
  std::shared_ptr<NewsRepository> repository_;
  Clock& clock_;

  QList<NewsEntity> latestNews_;
  int latestOffset_ = 0;
  bool latestHasReachedMax_ = false;
  std::optional<qint64> latestFetchedAt_;

  QHash<QString, QList<NewsEntity>> categoryNews_;  // by category key, "all" for none
  QHash<QString, qint64> categoryFetchedAt_;
  int categoryOffset_ = 0;
  bool categoryHasReachedMax_ = false;
  std::optional<QString> selectedCategory_;

  QList<NewsEntity> trendingNews_;
  std::optional<qint64> trendingFetchedAt_;
  QList<NewsEntity> bookmarkedNews_;
  std::optional<qint64> bookmarkedFetchedAt_;
  QList<NewsCategoryEntity> categoryList_;
  std::optional<qint64> categoriesFetchedAt_;
  QStringList bookmarkedIds_;

  // Lists ("" for the latest list, else the category key) with a fetch out.
  QSet<QString> fetching_;
};

}  // namespace qv
