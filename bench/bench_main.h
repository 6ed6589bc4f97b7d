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

// Points the configuration at `baseUrl` and `wsBaseUrl`, then runs the benchmarks
// the command line selects. The application object must exist already.
inline int runBenchmarksAgainst(int argc, char** argv, const QString& baseUrl, const QString& wsBaseUrl) {
  QTemporaryDir dir;
  const QString config = dir.filePath("app_config.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(QStringLiteral(R"({"baseUrl": "%1", "wsBaseUrl": "%2"})").arg(baseUrl, wsBaseUrl).toUtf8());
  file.close();
  AppConfig::initialize(config);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// `App` is QApplication for programs that build widgets.
template <class App = QCoreApplication>
int runWithSilentBackend(int argc, char** argv) {
  App app(argc, argv);
  return runBenchmarksAgainst(argc, argv, QStringLiteral("http://127.0.0.1:9"), QStringLiteral("ws://127.0.0.1:9"));
}

}  // namespace qv::bench
