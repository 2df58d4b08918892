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

class AllocCounter {
public:
    AllocCounter() : start_(allocationsSoFar()) {}
    size_t count() const { return allocationsSoFar() - start_; }

private:
    size_t start_;
};

}  // namespace lm::test
