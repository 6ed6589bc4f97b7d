#pragma once
#include <QObject>

class PlatformWebViewTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void httpStartShowsErrorPanel();
  void unavailableEngineShowsPanel();
  void navigationIsCheckedThenHooked();
  void missingOrBrokenModuleShowsThePanel_data();
  void missingOrBrokenModuleShowsThePanel();
  void moduleBesideTheProgramLoads();
  void aViewReadsThePluginOffTheInterfaceThread();
  void preloadReadsThePluginOnceOffTheInterfaceThread();
  void softwareRendererNames_data();
  void softwareRendererNames();
  void rendererBeforeStart_data();
  void rendererBeforeStart();
};
