/*
 * Declares Qt Test slots, each test paired with its _data row table.
 */
#pragma once
#include <QObject>

class CandleParserTest : public QObject {
  Q_OBJECT
 private slots:
  void timestamp_data();
  void timestamp();
  void number_data();
  void number();
  void parse_data();
  void parse();
};
