#pragma once
// The one-time outcome of a sheet, dialog or pushed page: a value, or none when
// it was dismissed. Awaited through awaitCompletion<T>().

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <any>
#include <memory>
#include <optional>

namespace qv {

class Completion : public QObject {
  Q_OBJECT
 public:
  bool isDone() const { return done_; }
  const std::any& value() const { return value_; }
  // The first call wins; an empty value means none.
  void finish(std::any value = {}) {
    if (done_) return;
    done_ = true;
    value_ = std::move(value);
    emit finished();
  }

 signals:
  void finished();

 private:
  bool done_ = false;
  std::any value_;
};

// The value of `completion` once it is finished; none when it was dismissed or
// finished with a value of another type.
template <class T>
QCoro::Task<std::optional<T>> awaitCompletion(std::shared_ptr<Completion> completion) {
  if (!completion->isDone()) co_await qCoro(completion.get(), &Completion::finished);
  if (const T* v = std::any_cast<T>(&completion->value())) co_return *v;
  co_return std::nullopt;
}

}  // namespace qv
