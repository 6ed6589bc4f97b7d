/*
 * Declares the theme checks as private slots, which Qt Test finds through the meta-object and runs
 * in declared order; a slot ending in _data fills the rows for its namesake.
 */
#pragma once
#include <QObject>

class ThemeTokensTest : public QObject {
  Q_OBJECT
 private slots:
  void pagePaddingByWidth_data();
  void pagePaddingByWidth();
  void smallScreenBelow600();
  void missingTokensFailWithTheirMessage();
  void lerpWithoutOtherKeepsColours();
  void lerpMovesEveryColour();
  void themesCarryTheirRoles();
  void textStylesUseInter();
  void fontLoadingWaitsForItsDeferral();
  void tabularFiguresDrawAsPlainTextWould_data();
  void tabularFiguresDrawAsPlainTextWould();
  void extensionsReadTheWidgetsTheme();
  void platformBrightnessIsReadBeforeTheFirstTheme();
  void applyingAThemeRestylesTheApp();
};
