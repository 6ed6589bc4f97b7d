/*
 * Declares the tests for exception families, failure kinds and texts, repository mappings and
 * cache steps; repositoryMappings_data fills the rows for repositoryMappings.
 */
#pragma once
#include <QObject>

class ErrorsTest : public QObject {
  Q_OBJECT
 private slots:
  void baseHandlersCatchSubclasses();
  void familiesAreDistinct();
  void validationCarriesErrors();
  void failureKinds();
  void noParamsAreEqual();
  void networkInfoAlwaysConnected();
  void textForms();
  void repositoryMappings_data();
  void repositoryMappings();
  void repoCallGateAndNotAvailable();
  void cacheStepsNest();
};
