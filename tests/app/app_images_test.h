#pragma once
#include <QObject>

class AppImagesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void bundledImages_data();
  void bundledImages();
  void assetImageLoadsBundledFilesOnly();
  void screensShowTheImages();
  void missingImagesFallBack();
  void windowIconHasEverySize();
  void startupSetsTheWindowIcon();
};
