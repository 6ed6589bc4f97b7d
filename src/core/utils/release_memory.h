#pragma once
// Hands memory freed after a large message back to the system. The allocator keeps
// freed pages in its arenas (the network threads' too) and raises its threshold for
// mapping large blocks once one is freed, so a refused 50 MB answer or a frame of a
// million items would otherwise stay in the program's footprint long after it is gone.
// Call it after something megabytes large has been freed, never per small message:
// it walks every arena.

#include <cstddef>  // defines __GLIBC__ where glibc is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv {

// Messages from this size on are worth giving their memory back after.
inline constexpr long long kLargeMessageBytes = 1024 * 1024;

inline void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace qv
