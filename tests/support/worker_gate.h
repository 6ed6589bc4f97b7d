#pragma once
// Holds the shared pool's one worker until opened, so work handed to it waits.

#include <QSemaphore>
#include <QThreadPool>

namespace qv::test {

class WorkerGate {
 public:
  WorkerGate() : pool_(QThreadPool::globalInstance()), threads_(pool_->maxThreadCount()) {
    pool_->setMaxThreadCount(1);
    pool_->start([this] {
      holding_.release();
      gate_.acquire();
    });
    holding_.acquire();
  }
  ~WorkerGate() {
    open();
    pool_->setMaxThreadCount(threads_);
  }
  // Lets the held work run and waits until it has.
  void open() {
    if (!opened_) gate_.release();
    opened_ = true;
    pool_->waitForDone();
  }

 private:
  QThreadPool* pool_;
  int threads_;
  QSemaphore gate_;
  QSemaphore holding_;
  bool opened_ = false;
};

}  // namespace qv::test
