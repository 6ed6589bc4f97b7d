#pragma once
// Records every state a holder emits, each written as a short text, so a test
// compares a whole sequence in one line: {"Loading(login)", "Error(Bad password)"}.

#include <QObject>
#include <QStringList>
#include <functional>

#include "core/state/state_holder.h"
#include "support/test_support.h"

namespace qv::test {

template <class Holder>
class StateRecorder {
 public:
  using State = std::decay_t<decltype(std::declval<const Holder&>().state())>;

  StateRecorder(Holder& holder, std::function<QString(const State&)> describe) : holder_(holder) {
    connection_ = QObject::connect(&holder, &StateHolderBase::changed, [this, describe = std::move(describe)] {
      states.append(describe(holder_.state()));
    });
  }
  ~StateRecorder() { QObject::disconnect(connection_); }
  StateRecorder(const StateRecorder&) = delete;
  StateRecorder& operator=(const StateRecorder&) = delete;

  // Spins the event loop until the holder has no handler running.
  bool waitIdle(int timeoutMs = 5000) {
    return waitUntil([this] { return holder_.runningHandlers() == 0; }, timeoutMs);
  }
  // The states recorded so far, forgetting them.
  QStringList take() { return std::exchange(states, {}); }

  QStringList states;

 private:
  Holder& holder_;
  QMetaObject::Connection connection_;
};

}  // namespace qv::test
