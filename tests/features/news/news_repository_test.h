/*
 * Declares Qt Test cases that share one harness pointer; the runner finds the private slots by
 * reflection and calls init before and cleanup after each case or data row.
 */
#pragma once
#include <QObject>
#include <memory>

namespace qv::test {
struct NewsHarness;
}

class NewsRepositoryTest : public QObject {
  Q_OBJECT
 public:
  NewsRepositoryTest();
  ~NewsRepositoryTest() override;

 private slots:
  void init();
  void cleanup();

  void useCasesReturnMappedEntitiesAndWriteThrough();
  void laterPageKeepsTheStoredFirstPage();
  void failedWriteFailsTheFetch();
  void failureMapping();
  void offlineAnswers();
  void latestValidation();
  /* Runs first and supplies the rows for the slot named without the _data suffix. */
  void searchValidation_data();
  void searchValidation();
  void fixedPageSizes();
  void categories();
  void bookmarksWithoutAnyReadNothing();
  void bookmarksStoredFirstThenFetched();
  void bookmarkInBothListsOnce();
  void unreadableBookmarksFail();
  void bookmarkChanges();
  void registryBuildsAFreshChainOnEveryLookup();

 private:
  std::unique_ptr<qv::test::NewsHarness> h_;
};
