#pragma once
// Counts heap allocations made through the global operator new, for tests of the rule that
// steady play allocates nothing. The test binary's operator new is replaced once, in
// alloc_counter.cpp; every test can use the counter:
//
//   test::AllocCounter allocs;   // counts from here
//   for (int i = 0; i < 120; ++i) scene.frame(1 / 60.f);
//   EXPECT_EQ(allocs.count(), 0u);
#include <cstddef>

namespace lm::test {

// Allocations made so far by the whole program.
size_t allocationsSoFar();
// C heap allocations (malloc, calloc, realloc: the C libraries' own, and operator new's) made so
// far by the calling thread; 0 where they cannot be counted (see cAllocationsCounted).
size_t cAllocationsSoFar();
// Whether C allocations are counted: not under the sanitizers, which bring their own allocator.
bool cAllocationsCounted();

// Counts from its making: count() is what `soFar` has added since.
template <size_t (*soFar)()>
class Counter {
public:
    Counter() : start_(soFar()) {}
    size_t count() const { return soFar() - start_; }

private:
    size_t start_;
};
using AllocCounter = Counter<allocationsSoFar>;
using CAllocCounter = Counter<cAllocationsSoFar>;

}  // namespace lm::test
