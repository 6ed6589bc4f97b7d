#pragma once
// The system's font configuration is read on a worker while the main thread
// creates the application object and builds the services; the font database
// the first window fills then finds it read.
//
//   fontConfigWarmup::start();    // first thing in main
//   QApplication app(argc, argv);
//   ...                           // configuration, services
//   fontConfigWarmup::finish();   // before the first font is looked up

namespace qv::fontConfigWarmup {

// Starts reading the configuration on a worker thread. Nothing where fonts do
// not come from fontconfig, or when called again.
void start();

// Waits for what start began; at once when nothing was started or it is done.
// Reading the fonts without waiting is still correct (fontconfig keeps one of
// two configurations read side by side), only slower: both threads read it.
void finish();

}  // namespace qv::fontConfigWarmup
