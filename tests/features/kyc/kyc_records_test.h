/*
 * Declares the Qt Test slots that check how KYC levels and applications are read and written; a
 * slot ending in _data supplies the rows for its namesake.
 */
#pragma once
#include <QObject>

class KycRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void readsFullLevel();
  void strictFields_data();
  void strictFields();
  void levelFieldsAndFeatures_data();
  void levelFieldsAndFeatures();
  void fieldKinds_data();
  void fieldKinds();
  void applications_data();
  void applications();
  void applicationKeepsDataKeyOrder();
  void writesKeysInOrderAndReadsBackEqual();
  void telIsWrittenAsPhoneAndReadsBackAsText();
  void textForms();
};
