/*
 * Declares the screenshot tests; each _data slot supplies the theme rows for its namesake test.
 */
#pragma once
#include <QObject>

class GalleryTest : public QObject {
  Q_OBJECT
 private slots:
  void galleryInEachTheme_data();
  void galleryInEachTheme();
  void statesInEachTheme_data();
  void statesInEachTheme();
  void overlaysInEachTheme_data();
  void overlaysInEachTheme();
  void lightSubtreeUnderADarkApp();
};
