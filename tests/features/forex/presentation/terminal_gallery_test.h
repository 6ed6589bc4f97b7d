/*
 * Runs the blocks test once per row that blocks_data adds.
 */
#pragma once
#include <QObject>

class TerminalGalleryTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanupTestCase();
  void blocks_data();
  void blocks();
};
