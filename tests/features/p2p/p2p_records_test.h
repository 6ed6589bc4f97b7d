/*
 * Declares a Qt Test class for P2P offer and trade records. QTest runs its private slots as tests,
 * and a slot with a _data twin runs once for each row that twin adds.
 */
#pragma once
#include <QObject>

class P2PRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void offerReadingIsStrict_data();
  void offerReadingIsStrict();
  void offerBecomesEntity();
  void offerEnumerationsMatchWholeNames_data();
  void offerEnumerationsMatchWholeNames();
  void offerConfigurationDefaultsAndTypes_data();
  void offerConfigurationDefaultsAndTypes();
  void offerWritesEveryKeyInOrder();
  void paymentMethodEntityWritesItsKeys();
  void tradeReadingIsStrict_data();
  void tradeReadingIsStrict();
  void tradeEnumerationsMatchWholeNames_data();
  void tradeEnumerationsMatchWholeNames();
  void tradeBecomesEntity();
  void tradeMessagesAndTimeline();
  void tradeWritesEveryKeyInOrder();
};
