// Counts the program's heap allocations (malloc, calloc, realloc and operator new), for the
// benchmarks that must allocate nothing once warmed up. This header defines the replacements
// themselves: include it in exactly one source file of a benchmark program.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace bench_support {

inline std::atomic<long> allocations{0};

// Allocations made so far by the whole program.
inline long AllocationCount() { return allocations.load(); }

}  // namespace bench_support

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(size_t n) {
  bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
  bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
  bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

void* operator new(size_t n) {
  bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
