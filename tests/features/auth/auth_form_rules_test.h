#pragma once
#include <QObject>

class AuthFormRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void signInEmail_data();
  void signInEmail();
  void signInPassword_data();
  void signInPassword();
  void signInButtonRule_data();
  void signInButtonRule();
  void newPasswordIsCheckedAsSent_data();
  void newPasswordIsCheckedAsSent();
  void confirmationIsExact();
  void registrationButtonRule();
  void registrationSubmissionIsTrimmed();
  void resetEmail_data();
  void resetEmail();
};
