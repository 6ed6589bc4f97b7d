/*
 * Declares the Qt Test slots that check a forex web socket service: its address and token,
 * subscriptions, pings, reconnecting, and which messages reach its signals.
 */
#pragma once
#include <QObject>

class ForexWebSocketServiceTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this before socketAddress, which then runs once for each row added here. */
  void socketAddress_data();
  void socketAddress();
  void connectsAndSubscribesInOrder();
  void pingsEvery25Seconds();
  void reconnectsOneSecondAfterADrop();
  void handshakeCarriesTokenInHeaderAndQuery();
  void connectsWithoutTokenWhenSignedOut();
  void reconnectsWhenTheTokenChanges();
  void reconnectsWithoutTokenAfterSignOut();
  void subscriptionsDropWildcards();
  void allowedSymbolsCutTheEffectiveSet_data();
  void allowedSymbolsCutTheEffectiveSet();
  void removedSymbolsAreUnsubscribedAndForgotten();
  void priceMessagesOnlyForSubscribedSymbols();
  void pushedMessagesReachTheirSignals();
  void malformedFramesKeepTheConnection();
  void deepMessageIsDroppedHugeOneClosesAndReconnects();
  void seedCachedPricesNeverReplaces();
  void registeredLazilyOnlyWhenAbsent();
};
