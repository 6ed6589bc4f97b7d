/*
 * Declares the Qt Test slots for blog requests and answers; Qt Test feeds each _data table to its
 * namesake slot.
 */
#pragma once
#include <QObject>

class BlogDataTest : public QObject {
  Q_OBJECT
 private slots:
  void requestsGoToTheBlogPathsWithSessionHeaders();
  void listAnswers_data();
  void listAnswers();
  void postsAnswers_data();
  void postsAnswers();
  void authorRecordAnswers_data();
  void authorRecordAnswers();
  void authorService_data();
  void authorService();
  void registrationsBuildAnewAtEveryLookup();
};
