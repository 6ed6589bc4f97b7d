#pragma once
// A copy of a library that notes the thread loading it and takes a while to load,
// as the browser engine's libraries do (load_recorder_library.cpp; the test
// program names it in QV_TEST_LOAD_RECORDER), for tests of when and where the web
// view's plugin is read. A library loads once per process and path: each recorder
// has a copy of its own.
//
//   test::LoadRecorder recorder;
//   QVERIFY(recorder.make());
//   webEngineModule::setPathForTesting(recorder.library);

#include <unistd.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>

namespace qv::test {

struct LoadRecorder {
  QTemporaryDir dir;
  QString library = dir.filePath(QStringLiteral("libqv_webengine.so"));
  QString record = dir.filePath(QStringLiteral("loads.txt"));

  bool make() {
    qputenv("QV_TEST_LOAD_RECORD", record.toLocal8Bit());
    return QFile::copy(QStringLiteral(QV_TEST_LOAD_RECORDER), library);
  }

  // The threads that loaded the copy, one per load.
  QList<long> loadingThreads() const {
    QFile file(record);
    QList<long> threads;
    if (!file.open(QIODevice::ReadOnly)) return threads;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) threads.append(line.toLong());
    }
    return threads;
  }

  // The calling thread, as loadingThreads names threads.
  static long interfaceThread() { return static_cast<long>(::gettid()); }
};

}  // namespace qv::test
