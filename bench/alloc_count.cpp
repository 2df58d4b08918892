// The benchmark's replacement of the global allocation functions: the standard behaviour plus
// counts, and optionally the call stack of each C++ allocation made while recording.
#include "bench/alloc_count.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

// These atomics start as constants, before any dynamic initialiser runs, so allocations made by
// other files' static constructors are counted as well. Relaxed ordering is enough, since no other
// data is published through the counts.
std::atomic<uint64_t> gNew{0};
std::atomic<uint64_t> gMalloc{0};
// Only the game's thread adds to these.
std::atomic<uint64_t> gGameNew{0};
std::atomic<uint64_t> gGameMalloc{0};
thread_local bool tGameThread = false;
// Only the present thread adds to this.
std::atomic<uint64_t> gPresentMalloc{0};
thread_local bool tPresentThread = false;

enum class ThreadKind : uint8_t { Other, Game, Present };
ThreadKind thisThreadKind() {
    // A thread marked as both is reported as Game here, although countMalloc would still add to
    // both threads' counters.
    return tGameThread ? ThreadKind::Game : tPresentThread ? ThreadKind::Present : ThreadKind::Other;
}

// ---- call-stack recording (fixed storage: recording must not allocate)
constexpr int kDepth = 14;
constexpr size_t kMaxSites = 1024;
// One slot of the open-addressed table: a distinct stack on one kind of thread. A hash of 0 marks
// a free slot, and only the first `depth` entries of `pcs` are filled.
struct Site {
    uint64_t hash = 0;
    uint64_t count = 0;
    ThreadKind thread = ThreadKind::Other;  // the thread it was made on
    int depth = 0;
    void* pcs[kDepth] = {};
};
// Entries are not removed during a run, so a search may stop at the first free slot.
Site gSites[kMaxSites];
std::atomic<uint64_t> gUnrecorded{0};
// Set once by enableSiteRecording and tested before recordSite is called; gRecording then turns
// recording on and off around the measured stretches. Both must be true for a stack to be kept.
bool gSiteRecording = false;
std::atomic<bool> gRecording{false};
thread_local bool tInHook = false;
thread_local bool tInNew = false;  // operator new's own malloc is recorded once, as a C++ allocation

void recordSite() {
    // tInHook stops recursion: if backtrace itself allocates, the nested call returns here. Such
    // an allocation still reaches the plain counters.
    if (tInHook || !gRecording.load(std::memory_order_relaxed)) return;
    tInHook = true;
    // The two extra slots make up for the skipped frames: with n = 16 the depth is 14, exactly
    // kDepth, so the memcpy below cannot overrun Site::pcs.
    void* pcs[kDepth + 2];
    int n = backtrace(pcs, kDepth + 2);
    // The first two frames are this function and operator new (or malloc).
    const int skip = std::min(n, 2);
    void** frames = pcs + skip;
    const int depth = n - skip;
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(frames[i]))) * 1099511628211ull;
    // Mixing in the thread kind gives the same stack separate entries on different kinds of
    // thread.
    h ^= uint64_t(thisThreadKind()) * 0x9e3779b97f4a7c15ull;
    // 0 is reserved for free slots.
    if (h == 0) h = 1;
    size_t slot = size_t(h % kMaxSites);
    // Linear probing with wrap-around: a hash of 2049 starts at slot 1, then tries 2, 3 and so on,
    // with 0 following 1023.
    for (size_t probe = 0; probe < kMaxSites; ++probe, slot = (slot + 1) % kMaxSites) {
        Site& s = gSites[slot];
        if (s.hash == h) {
            ++s.count;
            break;
        }
        if (s.hash == 0) {
            s.hash = h;
            s.count = 1;
            s.thread = thisThreadKind();
            s.depth = depth;
            std::memcpy(s.pcs, frames, sizeof(void*) * size_t(depth));
            break;
        }
        // Reached on the last probe only when every slot holds some other hash, since a match or a
        // free slot has already left the loop.
        if (probe + 1 == kMaxSites) gUnrecorded.fetch_add(1, std::memory_order_relaxed);
    }
    tInHook = false;
}

void* allocate(std::size_t size) {
    gNew.fetch_add(1, std::memory_order_relaxed);
    if (tGameThread) gGameNew.fetch_add(1, std::memory_order_relaxed);
    if (gSiteRecording) recordSite();
    // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
    // null.
    if (size == 0) size = 1;
    // Each pass fetches the handler again because a handler may free memory, install another one
    // or throw. The request counts once in gNew, but every retry is a further malloc.
    for (;;) {
        tInNew = true;
        void* p = std::malloc(size);
        tInNew = false;
        if (p) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

std::string demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    // __cxa_demangle returns a malloc'd buffer, or null on failure, which free accepts.
    std::free(d);
    return out;
}

// "function at file:line" for program addresses (through addr2line), the symbol for library ones.
std::map<void*, std::string> describe(const std::vector<void*>& pcs) {
    std::map<void*, std::string> names;
    std::map<std::string, std::vector<void*>> byFile;
    for (void* pc : pcs) {
        Dl_info info{};
        if (dladdr(pc, &info) == 0 || !info.dli_fname) {
            names[pc] = "?";
            continue;
        }
        if (info.dli_sname)
            names[pc] = demangle(info.dli_sname);
        else
            names[pc] = std::string("? in ") + info.dli_fname;
        byFile[info.dli_fname].push_back(pc);
    }
    // Line numbers for the program itself.
    Dl_info self{};
    // Looking up this function's own address gives the program's path as dladdr spells it, so it
    // matches the keys of byFile.
    if (dladdr(reinterpret_cast<void*>(&describe), &self) == 0 || !self.dli_fname) return names;
    auto own = byFile.find(self.dli_fname);
    if (own == byFile.end()) return names;
    // The process id is spelled out because /proc/self would name the addr2line process instead.
    std::string command = "addr2line -C -f -e /proc/" + std::to_string(getpid()) + "/exe";
    // Subtracting the load base turns a run-time address into one within the file: 0x555555555234
    // with base 0x555555554000 becomes 0x1233.
    for (void* pc : own->second) {
        char buf[32];
        // A return address points past the call; one byte back is inside it.
        std::snprintf(buf, sizeof buf, " 0x%zx",
                      size_t(reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(self.dli_fbase) - 1));
        command += buf;
    }
    if (FILE* p = popen(command.c_str(), "r")) {
        char fn[4096], where[4096];
        for (void* pc : own->second) {
            // With -f, addr2line answers each address with two lines, function then place, in the
            // order asked. This loop must therefore walk the same list as the one above, repeats
            // included. If output ends early, the remaining names stay as dladdr gave them.
            if (!std::fgets(fn, sizeof fn, p) || !std::fgets(where, sizeof where, p)) break;
            fn[std::strcspn(fn, "\n")] = 0;
            where[std::strcspn(where, "\n")] = 0;
            std::string w = where;
            // "/home/me/src/app/a.cpp:10" is shortened to "src/app/a.cpp:10".
            if (auto slash = w.rfind("/src/"); slash != std::string::npos) w = w.substr(slash + 1);
            names[pc] = std::string(fn) + "  (" + w + ")";
        }
        pclose(p);
    }
    return names;
}

}  // namespace

namespace lm::bench {

uint64_t newCount() { return gNew.load(std::memory_order_relaxed); }
uint64_t mallocCount() { return gMalloc.load(std::memory_order_relaxed); }
void countThisThreadAsTheGames() { tGameThread = true; }
uint64_t gameNewCount() { return gGameNew.load(std::memory_order_relaxed); }
uint64_t gameMallocCount() { return gGameMalloc.load(std::memory_order_relaxed); }
void countThisThreadAsThePresents() { tPresentThread = true; }
uint64_t presentMallocCount() { return gPresentMalloc.load(std::memory_order_relaxed); }

void enableSiteRecording() {
    // The first backtrace loads the unwinder, which allocates: do it now.
    void* pcs[4];
    backtrace(pcs, 4);
    gSiteRecording = true;
}

void setRecording(bool on) { gRecording.store(on, std::memory_order_relaxed); }

void printSites(std::ostream& out, size_t top) {
    // The vectors, maps and strings below allocate, and would otherwise add entries to the table
    // being read.
    setRecording(false);
    std::vector<const Site*> sites;
    for (const Site& s : gSites)
        if (s.hash) sites.push_back(&s);
    std::sort(sites.begin(), sites.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
    if (sites.size() > top) sites.resize(top);
    std::vector<void*> pcs;
    for (const Site* s : sites) pcs.insert(pcs.end(), s->pcs, s->pcs + s->depth);
    std::map<void*, std::string> names = describe(pcs);
    if (sites.empty()) out << "no allocation was made while recording\n";
    for (const Site* s : sites) {
        out << s->count
            << (s->thread == ThreadKind::Game      ? " allocations from:\n"
                : s->thread == ThreadKind::Present ? " allocations on the present thread from:\n"
                                                   : " allocations on another thread (not the game's) from:\n");
        // The stack down to the benchmark's own frame loop.
        for (int i = 0; i < s->depth; ++i) {
            const std::string& name = names[s->pcs[i]];
            // Frames run from the innermost outwards, so everything from the first benchmark
            // function on is dropped.
            if (name.find("lm::bench::") != std::string::npos) break;
            out << "    " << name << "\n";
        }
    }
    if (gUnrecorded.load()) out << gUnrecorded.load() << " allocations from stacks beyond the table\n";
}

}  // namespace lm::bench

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// Every form of delete ends in free, matching the malloc in allocate.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// The C heap, counted where glibc lets a program stand in front of its allocator. Sanitizers
// bring their own allocator, so they keep theirs.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
// glibc's own entry points to its allocator; calling malloc by name from the replacement below
// would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
// The C libraries' own allocations are recorded with their call stacks too.
static void countMalloc() {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    if (tGameThread) gGameMalloc.fetch_add(1, std::memory_order_relaxed);
    if (tPresentThread) gPresentMalloc.fetch_add(1, std::memory_order_relaxed);
    // The malloc inside allocate is skipped, since its stack was already recorded there.
    if (gSiteRecording && !tInNew) recordSite();
}
void* malloc(size_t size) {
    countMalloc();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    countMalloc();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    // Every call counts as one allocation, even one that shrinks a block or leaves it in place.
    countMalloc();
    return __libc_realloc(p, size);
}
}
namespace lm::bench {
bool mallocCounted() { return true; }
}
#else
namespace lm::bench {
// countMalloc is not built here, so the malloc counters stay at 0 and the benchmark leaves their
// figures out of its report.
bool mallocCounted() { return false; }
}
#endif
