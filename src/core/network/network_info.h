#pragma once

#include <QCoro/QCoroTask>

namespace qv {

// Connectivity check asked by repositories before a network call.
class NetworkInfo {
 public:
  virtual ~NetworkInfo() = default;
  virtual QCoro::Task<bool> isConnected() = 0;
};

// Always answers that the network is reachable: repositories try the network
// first and report its own failure, which says more than a local guess.
class NetworkInfoImpl : public NetworkInfo {
 public:
  QCoro::Task<bool> isConnected() override { co_return true; }
};

}  // namespace qv
