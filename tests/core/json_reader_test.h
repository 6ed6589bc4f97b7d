#pragma once
#include <QObject>

class JsonReaderTest : public QObject {
  Q_OBJECT
 private slots:
  void numbers_data();
  void numbers();
  void wholeNumberRefusesText();
  void textForms();
  void aliasOrder();
  void flags_data();
  void flags();
  void keyOrderAndRealsSurviveWrite();
  void malformedInputDoesNotThrow();
  void dates();
  void basicIsoAndEpochMilliseconds();
  void trueOneOrTrueText();
  void outOfRangeNumbersReadAsNone();
  void strictReaders();
  void integersAndContainersFromText();
  void defaultedPolicy_data();
  void defaultedPolicy();
  void arraysOfOneKindAndRecord();
  void enumerations_data();
  void enumerations();
  void dateOrNow();
  void bodyShapes();
  void numberOrder();
  void shapeRefusals_data();
  void shapeRefusals();
};
