/*
 * Declares the slots that test support requests and registrations; each _data slot supplies the
 * rows for the slot of the same name without that suffix.
 */
#pragma once
#include <QObject>

class SupportDataTest : public QObject {
  Q_OBJECT
 private slots:
  void firstPageSendsOnlyPageAndPerPage();
  void listQueries_data();
  void listQueries();
  void listAnswers_data();
  void listAnswers();
  void ticketIdStaysOneSegment();
  void createPostsSubjectMessageImportanceTags();
  void replyBodyKeysInOrder();
  void replyAnswers_data();
  void replyAnswers();
  void liveChatCalls();
  void clientFailuresBecomeServerFailures_data();
  void clientFailuresBecomeServerFailures();
  void registrationsBuildAnewAtEveryLookup();
};
