// The test binary's replacement of the global allocation functions: the same as the standard
// ones, plus a count. Only operator new is counted; the array and aligned forms call it too. On
// glibc the C heap is counted as well, per thread.
#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gAllocations{0};
}

namespace lm::test {
size_t allocationsSoFar() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace lm::test

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// The C heap, counted per thread where glibc lets a program stand in front of its allocator.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {
thread_local size_t tCAllocations = 0;
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t size) {
    ++tCAllocations;
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    ++tCAllocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    ++tCAllocations;
    return __libc_realloc(p, size);
}
}
namespace lm::test {
size_t cAllocationsSoFar() { return tCAllocations; }
bool cAllocationsCounted() { return true; }
}  // namespace lm::test
#else
namespace lm::test {
size_t cAllocationsSoFar() { return 0; }
bool cAllocationsCounted() { return false; }
}  // namespace lm::test
#endif
