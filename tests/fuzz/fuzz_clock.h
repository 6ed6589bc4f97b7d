#pragma once
// A clock that stays at one instant, for readers that fill missing dates with now.

#include <memory>

#include "core/time/clock.h"

namespace qv::fuzz {

class FixedClock : public qv::Clock {
 public:
  qint64 nowMs() const override { return 1'700'000'000'000LL; }
  std::unique_ptr<qv::ClockTimer> createTimer() override { return nullptr; }
};

}  // namespace qv::fuzz
