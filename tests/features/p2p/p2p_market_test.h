/*
 * Declares the market test slots; Qt Test runs them in this order, marketRecordsReadStrictly once
 * for each row its _data slot adds.
 */
#pragma once
#include <QObject>

class P2PMarketTest : public QObject {
  Q_OBJECT
 private slots:
  void marketRecordsReadStrictly_data();
  void marketRecordsReadStrictly();
  void marketRecordsWriteInKeyOrder();
  void marketLoadsAllThreeBeforeAnyAnswer();
  void marketShowsTheFirstFailureInOrder();
  void marketRetryLoadsAgain();
  void dashboardAndReviewsAreNotAvailable();
  void userProfileEndsInTheNotAvailableError();
  void registrationsBuildTheMarketAndProfileAnew();
};
