#pragma once
#include <QObject>

// The start-up registrations against the checked-in table of the exchange and
// add-on keys, and the order in which start-up builds its eager instances.
class RegistryKeysTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void tableRowsAreWellFormed();
  void registeredKeysMatchTheTable();
  void eagerInstancesBuildInStartUpOrder();
  void secondRunRegistersAllAgainWithoutDisposing();
};
