#pragma once
#include <QObject>

class PlatformWebViewTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void httpStartShowsErrorPanel();
  void unavailableEngineShowsPanel();
  void navigationIsCheckedThenHooked();
};
