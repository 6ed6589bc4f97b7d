#pragma once
#include <QObject>

// Clearing the upper halves of the vector registers, directly and before each event.
class VectorStateTest : public QObject {
  Q_OBJECT
 private slots:
  void eventsStartFromACleanState();
};
