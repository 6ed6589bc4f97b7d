/*
 * Declares a Qt Test class for the program's bundled images and window icon. Its private slots are
 * the test functions; one ending in _data supplies the rows for its namesake.
 */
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
  void heroDecodedAtTheDrawnSize_data();
  void heroDecodedAtTheDrawnSize();
  void heroKeptWhileTheBoxChangesLittle();
  void storedSizeOfFiles_data();
  void storedSizeOfFiles();
  void ownImagesLoadNoFormatPlugin();
  void windowIconHasEverySize();
  void windowIconDrawsEachSizeFromItsOwnFile_data();
  void windowIconDrawsEachSizeFromItsOwnFile();
  void startupSetsTheWindowIcon();
};
