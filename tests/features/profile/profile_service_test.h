/*
 * Declares Qt Test slots for ProfileService: its security score, what it publishes and how an
 * author joins.
 */
#pragma once
#include <QObject>

class ProfileServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void securityScore_data();
  void securityScore();
  void nothingBoundDoesNothing();
  void initializedTwicePublishesTwice();
  void onlyLoadedProfilesArePublished();
  void authorJoinsALoadedProfile();
  void authorBeforeTheProfileIsDropped();
};
