/*
 * Declares a Qt Test class for the news service's requests, caches and failures; the runner finds
 * the private slots by reflection and calls init before and cleanup after each test or data row.
 */
#pragma once
#include <QObject>
#include <memory>

namespace qv::test {
struct NewsHarness;
}

class NewsRemoteTest : public QObject {
  Q_OBJECT
 public:
  NewsRemoteTest();
  /* Defined out of line, because unique_ptr can delete a NewsHarness only where that type is
     complete. */
  ~NewsRemoteTest() override;

 private slots:
  void init();
  void cleanup();

  void latestRequestAndMapping();
  void newsRequestsCarryNoSession();
  void latestFirstPageIsCachedForThreeMinutes();
  void laterPagesGoToTheService();
  void categoryNeverTouchesTheLatestCache();
  void answerWithoutDataIsAnEmptyCachedList();
  void trendingCacheSurvivesAFailure();
  void searchKeysAndFilter();
  void searchKeepsAllMatchesAndReturnsTwenty();
  void searchDropsStaleKeys();
  void searchFailureIsPrefixed();
  void failuresBecomeServerExceptions_data();
  void failuresBecomeServerExceptions();
  void articleByIdIsOneEncodedSegment();
  void fixedCategories();
  void newsTimeoutLeavesTheBackendAlone();

 private:
  std::unique_ptr<qv::test::NewsHarness> h_;
};
