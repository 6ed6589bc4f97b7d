#pragma once
#include <QObject>

class AuthLocalDataSourceTest : public QObject {
  Q_OBJECT
 private slots:
  void savesTokensUnderTheirKeys();
  void emptySessionIdCountsAsPresent();
  void hasValidTokensNeedsBoth_data();
  void hasValidTokensNeedsBoth();
  void hasValidTokensIsFalseWhenTheStoreFails();
  void storeFailuresHaveTheirTexts();
  void cachedUserRoundTrip();
  void unreadableCachedUser_data();
  void unreadableCachedUser();
  void preferencesFailuresHaveTheirTexts();
  void signOutLeavesNothing();
  void sessionSurvivesRestart();
};
