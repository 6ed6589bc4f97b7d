#pragma once
// Merges any number of requests into one call of an action at the end of the
// current frame (about 16 ms later), so a burst of price ticks costs one rebuild.

#include <QObject>
#include <functional>
#include <memory>

#include "core/time/clock.h"

namespace qv {

class FrameCoalescer : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kFrameMs = 16;

  FrameCoalescer(Clock& clock, std::function<void()> action, QObject* parent = nullptr);
  ~FrameCoalescer() override;

  // Starts a wait for the frame's end unless one is pending.
  void request();
  // Drops a pending request.
  void cancel();
  bool isPending() const;

 private:
  Clock& clock_;
  std::function<void()> action_;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace qv
