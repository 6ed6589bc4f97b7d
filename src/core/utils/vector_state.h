#pragma once
// Some of the SIMD routines of the Qt build we run on (its 256-bit fills and its
// hashing of keys longer than 16 bytes, on processors with AVX2 and VAES) return
// without clearing the upper halves of the vector registers. Until something clears
// them, every SSE instruction on that thread pays for merging them: the double
// arithmetic of layout, text and painting, and the indicator kernels, ran several
// times slower (the text gamma table of the first window took 1.2 ms instead of 0.14).

class QCoreApplication;

namespace qv {

// Clears the upper halves (vzeroupper) where the processor has AVX; nothing elsewhere.
// Vector registers do not survive a call, so this is safe at any function's start.
void clearUpperVectorState();

// Clears them before every event the interface thread handles, so that each handler
// starts from a clean state whatever Qt ran before it.
void clearUpperVectorStateBeforeEachEvent(QCoreApplication& app);

}  // namespace qv
