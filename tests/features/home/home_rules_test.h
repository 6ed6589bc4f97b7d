/*
 * Declares the tests of the home rules; Qt Test runs the private slots, and a slot named with
 * _data supplies rows.
 */
#pragma once
#include <QObject>

class HomeRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void navigationByWidth_data();
  void navigationByWidth();
  void aliases_data();
  void aliases();
  void texts();
  void displayNames_data();
  void displayNames();
  void avatarAddresses_data();
  void avatarAddresses();
  void navProfileSources();
  void selectionByPositionAndId();
  void pillColours();
  void frameCoalescerMergesRequests();
};
