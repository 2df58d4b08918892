#pragma once
// The benchmark's heap counters. The program replaces the global operator new (every C++
// allocation) and, on glibc, malloc/calloc/realloc (the C libraries' allocations too); both
// count always. With site recording on, each operator new made while `recording` is set also
// keeps its call stack, so the places that allocate in steady play can be named.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace lm::bench {

// C++ allocations (operator new in all its forms) since the start, in the whole process.
uint64_t newCount();
// C heap allocations since the start (malloc, calloc, realloc; operator new calls malloc, so
// this includes newCount). Zero where malloc cannot be counted (sanitizer builds).
uint64_t mallocCount();
bool mallocCounted();

// The thread that calls this is the game's: its allocations are also counted apart, so a
// frame's own allocations are told from those of other threads (the renderer's workers
// preparing art) running meanwhile.
void countThisThreadAsTheGames();
uint64_t gameNewCount();
uint64_t gameMallocCount();
// The thread that calls this shows the window's frames: its allocations are counted apart from
// the game's and from the other threads'.
void countThisThreadAsThePresents();
uint64_t presentMallocCount();

// Call stacks of operator new, kept while recording() is true; at most kMaxSites distinct ones.
// Each stack is kept with the kind of thread it was made on (the game's, the present thread or
// another).
void enableSiteRecording();
void setRecording(bool on);
// Prints the recorded stacks, the most frequent first, with their functions and lines.
void printSites(std::ostream& out, size_t top);

}  // namespace lm::bench
