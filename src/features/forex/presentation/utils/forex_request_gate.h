#pragma once
// One trade request at a time per screen: a second tap while a request runs is
// refused at once instead of sending a duplicate order.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>
#include <type_traits>

namespace qv {

class ForexRequestGate : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // True while a request runs; screens disable their trade buttons meanwhile.
  bool busy() const { return busy_; }

  // Runs `action` (a callable returning QCoro::Task<T>) unless a request is already
  // running. Gives the action's result, or none when refused; a void action gives
  // true when it ran. The action's exception is passed on; the gate opens either way.
  template <class Action>
  auto run(Action action) {
    using T = typename std::invoke_result_t<Action>::value_type;
    if constexpr (std::is_void_v<T>) {
      return runVoid(std::move(action));
    } else {
      return runValue<T>(std::move(action));
    }
  }

 signals:
  void busyChanged(bool busy);

 private:
  // Reopens the gate when the request ends, whether it succeeded or threw. The
  // screen (and its gate) may be gone by then, so the gate is watched.
  class Hold {
   public:
    explicit Hold(ForexRequestGate& gate) : gate_(&gate) { gate.setBusy(true); }
    ~Hold() {
      if (gate_) gate_->setBusy(false);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    QPointer<ForexRequestGate> gate_;
  };

  template <class T, class Action>
  QCoro::Task<std::optional<T>> runValue(Action action) {
    if (busy_) co_return std::nullopt;
    Hold hold(*this);
    co_return co_await action();
  }

  template <class Action>
  QCoro::Task<bool> runVoid(Action action) {
    if (busy_) co_return false;
    Hold hold(*this);
    co_await action();
    co_return true;
  }

  void setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy_);
  }

  bool busy_ = false;
};

}  // namespace qv
