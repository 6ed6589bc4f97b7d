/*
 * Declares the QtTest cases for KYC levels, applications, submissions and uploads. QtTest runs the
 * private slots in declaration order, and a slot ending in _data fills the rows for its namesake.
 */
#pragma once
#include <QObject>

class KycDataTest : public QObject {
  Q_OBJECT
 private slots:
  void levelsFromEachAnswerShape_data();
  void levelsFromEachAnswerShape();
  void applicationsFromEachAnswerShape_data();
  void applicationsFromEachAnswerShape();
  void submitPostsLevelAndFields();
  void submitAnswers_data();
  void submitAnswers();
  void uploadSendsFileThenFieldId();
  void uploadAnswers_data();
  void uploadAnswers();
  void uploadOfUnreadableFileSendsNothing();
  void craftedFileNameStaysOneHeaderParameter();
  void clientFailures_data();
  void clientFailures();
  void registrationsBuildAnewAtEveryLookup();
};
