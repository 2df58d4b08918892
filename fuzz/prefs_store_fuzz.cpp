// Fuzzes the preference store's reading of a data folder: the input is written as prefs.sqlite
// into an empty folder, the store opens it (a broken file is moved aside and the store starts
// empty), every entry is read back through every getter, one value is written and the store is
// flushed. A store must never crash, and what it reports must be what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/prefs_store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = lm::fuzz::scratchFolder();
    lm::fuzz::clearScratchFolder();
    {
        std::ofstream out(dir / std::string(lm::PrefsStore::kFileName), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::ostringstream log;
    bool flushed = false;
    {
        lm::PrefsStore store(dir, log);
        for (const lm::PrefsStore::Entry& e : store.entries()) {
            if (!store.hasKey(e.key)) std::abort();
            auto again = store.entry(e.key);
            if (!again || *again != e) std::abort();
            (void)store.getInt(e.key, -1);
            (void)store.getFloat(e.key, -1);
            (void)store.getString(e.key, "none");
        }
        store.setString("fuzzKey", "written");
        store.setInt("fuzzCount", 1);
        flushed = store.flush();
        if (store.getString("fuzzKey") != "written") std::abort();
    }
    // A flush that reported success kept what it wrote.
    if (flushed) {
        lm::PrefsStore reopened(dir, log);
        if (reopened.getInt("fuzzCount", 0) != 1 || reopened.getString("fuzzKey") != "written") std::abort();
    }
    return 0;
}
