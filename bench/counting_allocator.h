#pragma once
// Counts the program's heap allocations: every operator new passes here. Include
// it in exactly one source file of a benchmark program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace qv::bench {
inline std::atomic<long long> heapAllocationCount{0};
inline long long heapAllocations() {
  return heapAllocationCount.load(std::memory_order_relaxed);
}
}  // namespace qv::bench

void* operator new(std::size_t size) {
  qv::bench::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
