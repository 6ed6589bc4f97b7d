/*
 * Declares the test cases as private slots, so Qt's meta-object system finds them.
 */
#pragma once
#include <QObject>

class SimulatedUsersTest : public QObject {
  Q_OBJECT
 private slots:
  void signInAndSessions();
  void registrationRules();
  void tokenCarriesTheUserId();
  void twoFactorNeedsTheLatestSecret();
  void profileUpdateKeepsTheSettings();
};
