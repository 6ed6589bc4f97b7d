/*
 * Declares the Qt Test slots for the chat formatting and merging helpers.
 */
#pragma once

#include <QObject>

class ChatFormatTest : public QObject {
  Q_OBJECT
 private slots:
  void timeText_data();
  void timeText();
  void entryTiming_data();
  void entryTiming();
  void localMessages();
  void pushedMessagesMerge();
};
