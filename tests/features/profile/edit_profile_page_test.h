/*
 * Declares the slots that Qt Test finds by name: cleanup() runs after each test function or row,
 * and a slot ending in _data fills the rows for the slot named the same without that ending.
 */
#pragma once
#include <QObject>

// The edit profile page on the real profile layers against the loopback backend.
class EditProfilePageTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void opensWithTheProfileAskedOnce();
  void emptyNameSendsNothing_data();
  void emptyNameSendsNothing();
  void savesOnlyWhatIsFilled();
  void emptiedSavedFieldIsRefusedInWords_data();
  void emptiedSavedFieldIsRefusedInWords();
  void savingCannotBePressedTwice();
  void failedSaveKeepsTheInput();
  void laterLoadsKeepWhatWasTyped();
  void formsKeepOneCentredColumn_data();
  void formsKeepOneCentredColumn();
  void screens_data();
  void screens();
  void refusalScreens_data();
  void refusalScreens();
  void fieldsKeepTheirLines_data();
  void fieldsKeepTheirLines();
};
