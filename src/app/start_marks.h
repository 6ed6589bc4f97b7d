#pragma once

namespace qv {

// A timeline of the program's own start, for finding what keeps the first window
// waiting: with QV_START_MARKS=1 in the environment each mark writes
// "start-mark <name> <epoch ms>" to standard error; without it a mark does nothing.
void startMark(const char* name);

}  // namespace qv
