#pragma once
#include <QObject>

// Seeded random sequences of what the backend and the trader do to a forex
// session, with the account rules checked after every step and the held rows and
// the account at start on every change the session announces.
class ForexSessionSequenceTest : public QObject {
  Q_OBJECT
 private slots:
  void randomSequencesKeepTheTradersAccount();
};
