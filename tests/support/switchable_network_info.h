#pragma once

#include "core/network/network_info.h"

namespace qv::test {

// A connectivity check whose answer the test sets; counts the questions.
class SwitchableNetworkInfo : public NetworkInfo {
 public:
  QCoro::Task<bool> isConnected() override {
    ++asked;
    co_return connected;
  }
  bool connected = true;
  int asked = 0;
};

}  // namespace qv::test
