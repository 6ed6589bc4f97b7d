/*
 * Declares the QtTest cases for the KYC level form, from number parsing to closing during a
 * request. The _data slots supply rows to their namesakes.
 */
#pragma once
#include <QObject>

class KycLevelFormTest : public QObject {
  Q_OBJECT
 private slots:
  void numberValues_data();
  void numberValues();
  void payloadOfEachKind();
  void requiredChecks_data();
  void requiredChecks();
  void conditionOperators_data();
  void conditionOperators();
  void hiddenAndSectionFields();
  void identitySeedingAndSubFields();
  void submitsAndReportsTheOutcome();
  void uploads();
  void filesOverTheLimitAreRefused();
  void answersAfterClosingChangeNothing();
  void repeatedCallsAndClosing();
};
