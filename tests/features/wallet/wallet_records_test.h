#pragma once

#include <QObject>

// Exchange wallet records: the type rule, the strict and lenient keys, the
// address rule and the written form.
class WalletRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void typeTextsReadAsTheirType_data();
  void typeTextsReadAsTheirType();
  void amountsAndAddressesReadLeniently_data();
  void amountsAndAddressesReadLeniently();
  void strictKeysFailTheWallet_data();
  void strictKeysFailTheWallet();
  void writtenWalletReadsBackEqual();
  void modelNeverEqualsEntity();
};
