/*
 * Declares the menu tests as private slots, which Qt Test finds and runs.
 */
#pragma once
#include <QObject>

class ProfileMenuTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void badges_data();
  void badges();
  void menuOrderAndPages();
  void themeRow_data();
  void themeRow();
  void themeRowActsOnTheGivenHolder();
  void signOutAsksFirst();
  void screens();
};
