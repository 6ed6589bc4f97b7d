#pragma once
#include <QObject>

// Clearing the upper halves of the vector registers: directly, before each event and
// before each task handed to a worker thread.
class VectorStateTest : public QObject {
  Q_OBJECT
 private slots:
  void eventsStartFromACleanState();
  void workerTasksStartFromACleanState();
};
