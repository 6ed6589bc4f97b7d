#pragma once

#include <QObject>

// WalletBloc over the real repository and the loopback backend, and the wallet
// registrations with sign-out.
class WalletBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void walletsThenSummaryLoad();
  void aFreshCopyLoadsWhenTheBackendIsDown();
  void loadedWalletsStayThroughFailures();
  void errorsClearToWhatWasLoaded();
  void lookupsShowTheirSelection();
  void registrationsShareUseCasesAndSignOutRemovesTheCache();
};
