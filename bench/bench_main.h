#pragma once
// The main of a benchmark program that builds forex services: the configuration
// points at the discard port, where nothing listens, and the event loop never
// runs, so no answer arrives while the benchmarks measure.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/config/app_config.h"

namespace qv::bench {

// `App` is QApplication for programs that build widgets.
template <class App = QCoreApplication>
int runWithSilentBackend(int argc, char** argv) {
  App app(argc, argv);
  QTemporaryDir dir;
  const QString config = dir.filePath("app_config.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"baseUrl": "http://127.0.0.1:9", "wsBaseUrl": "ws://127.0.0.1:9"})");
  file.close();
  AppConfig::initialize(config);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace qv::bench
