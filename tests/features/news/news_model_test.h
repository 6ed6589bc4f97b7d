/*
 * Declares the test slots that Qt Test runs in the order given; a slot with a _data twin runs once
 * for each row the twin adds.
 */
#pragma once
#include <QObject>

class NewsModelTest : public QObject {
  Q_OBJECT
 private slots:
  void mapsAnArticle();
  void mappedFields_data();
  void mappedFields();
  void categories_data();
  void categories();
  void sentiment_data();
  void sentiment();
  void readTime_data();
  void readTime();
  void badArticlesFail_data();
  void badArticlesFail();
  void cacheFormRoundTrip();
  void equalityKeepsCategoryOrder();
  void strictCacheReader_data();
  void strictCacheReader();
  void categoryJson();
};
