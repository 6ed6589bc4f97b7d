#pragma once
#include <QObject>

class ComponentsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void pnlTextSignAndColour_data();
  void pnlTextSignAndColour();
  void symbolBadgeText_data();
  void symbolBadgeText();
  void symbolBadgeColourIsStable();
  void emptyStateButtonNeedsLabelAndAction();
  void loadingWidgetAnnouncesLoading();
  void navIconForAnUnknownIdIsACircle();
  void navIconsPaintTheTabIds();
  void cardAndSurfaceRunTheirTapAction();
  void statAndHeaderText();
  void accountTagWords();
  void errorWidgetRetries();
};
