// A library that notes the thread that loaded it, in the file QV_TEST_LOAD_RECORD
// names (one line per load), and takes a while to load, as the browser engine's
// libraries do: for the tests of when and where the web view's plugin is read.
// A Qt plugin, but not the web view's: a view given it shows its unavailable panel.
#include <unistd.h>

#include <QObject>
#include <QtPlugin>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

__attribute__((constructor)) void noteLoadingThread() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const char* record = std::getenv("QV_TEST_LOAD_RECORD");
  if (!record) return;
  if (FILE* file = std::fopen(record, "a")) {
    std::fprintf(file, "%ld\n", static_cast<long>(::gettid()));
    std::fclose(file);
  }
}

}  // namespace

class LoadRecorderPlugin : public QObject {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.quovana.test.LoadRecorder")
};

#include "load_recorder_library.moc"
