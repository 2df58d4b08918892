/*
 * Turns the command line into one session and an exit code. The prefs tool and the help text
 * return early; otherwise the script, the asset folder and the output paths are checked before a
 * Session is built from the options. After the run come the screenshot, the dump and the final
 * flush, in that order, and a failure in one of them sets the exit code without stopping the rest.
 */
#include "app/app.h"

#include <SDL.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/command_line.h"
#include "app/dump.h"
#include "app/prefs_cli.h"
#include "app/scene_data.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/safe_file.h"

namespace lm {

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;
// Covers bad input beyond the command line too: a faulty script, a missing asset folder, an output
// path that cannot be written, or scene data the session rejects.
constexpr int kExitUsage = 2;
// What a shell reports for a process killed outright (128 + SIGKILL).
constexpr int kExitKilled = 137;

// --assets, else the asset folder of the source tree this program was built from, else `assets`
// next to the program.
fs::path assetFolder(const Options& o) {
    // A folder given by the user is returned unchecked; runApp tests whatever comes back.
    if (o.assets) return *o.assets;
    std::error_code ec;
    fs::path built = LOLLIMERE_ASSET_DIR;
    // The error_code form makes a file system error count as "not a directory". The throwing form
    // would escape, because runApp calls this outside its try block.
    if (fs::is_directory(built, ec)) return built;
    if (char* base = SDL_GetBasePath()) {
        fs::path beside = fs::path(base) / "assets";
        // SDL hands the string over to the caller, so it is freed once the path has copied it.
        SDL_free(base);
        return beside;
    }
    // Reached when SDL cannot name the program's folder; the path is then relative to the working
    // directory.
    return "assets";
}

// A file the session will write at its end must be writable, so that a long run does not end in
// nothing. The file itself is left as it is until then.
bool checkWritable(const fs::path& file, const char* what) {
    const std::string problem = cannotWriteReason(file);
    if (problem.empty()) return true;
    std::cerr << "lollimere: cannot write the " << what << " " << file.string() << ": " << problem << "\n";
    return false;
}

bool writeDumpFile(const fs::path& file, const nlohmann::ordered_json& dump) {
    std::string error;
    const bool ok = writeFileSafely(
        file,
        [&](std::FILE* out, std::string& why) {
            const std::string text = dumpText(dump);
            // With an item size of 1 the result is a byte count, so a partial write shows up as a
            // smaller number.
            if (std::fwrite(text.data(), 1, text.size(), out) == text.size()) return true;
            why = "a write failed";
            return false;
        },
        error);
    if (!ok) std::cerr << "lollimere: the dump was not written: " << error << "\n";
    return ok;
}

int usageError(const std::string& message) {
    std::cerr << "lollimere: " << message << "\n" << usageText();
    return kExitUsage;
}

}  // namespace

int runApp(int argc, char** argv) {
    // Skips the program name, which requires argc to be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.ok()) return usageError(parsed.error);
    const Options& o = parsed.options;
    if (o.prefsTool) return runPrefsCli(o.prefsArgs, std::cout, std::cerr);
    if (o.help) {
        std::cout << usageText();
        return 0;
    }

    // Everything that can be wrong with the input is checked before the session starts.
    Script script;
    if (o.script) {
        try {
            script = loadScript(*o.script);
        } catch (const ScriptError& e) {
            std::cerr << "lollimere: " << e.what() << "\n";
            return kExitUsage;
        }
    }
    const fs::path assets = assetFolder(o);
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        std::cerr << "lollimere: the asset folder " << assets.string() << " does not exist (use --assets DIR)\n";
        return kExitUsage;
    }
    // A dump to "-" goes to the standard output, so there is no path to check.
    const bool dumpToStdout = o.dump && *o.dump == "-";
    if (o.dump && !dumpToStdout && !checkWritable(*o.dump, "dump")) return kExitUsage;
    if (o.screenshot && !checkWritable(*o.screenshot, "screenshot")) return kExitUsage;

    SessionConfig config;
    config.headless = o.headless;
    if (o.dataDir) config.dataDir = *o.dataDir;
    config.seed = o.seed;
    config.devEnvironment = o.dev;
    config.autoplay = o.autoplay;
    config.assetDir = assets;
    if (o.font) config.fontPath = o.font->string();
    if (o.size) std::tie(config.width, config.height) = *o.size;
    config.keepSounds = o.dump.has_value();
    // Any one of the three options brings in the settable clock. If both boot options are given,
    // the "none" one wins because it is applied last.
    if (o.clock || o.bootClock || o.bootClockNone) {
        SessionConfig::SettableClockStart start;
        start.wall = o.clock;
        if (o.bootClock) start.bootMs = *o.bootClock;
        if (o.bootClockNone) start.bootMs.reset();
        config.settableClock = start;
    }

    try {
        std::unique_ptr<Session> session;
        // Only the construction sits in this inner try: scene data rejected there exits with 2,
        // while other standard exceptions from building or running the session reach the outer
        // handler and exit with 1.
        try {
            session = std::make_unique<Session>(config);
        } catch (const SceneDataError& e) {
            std::cerr << "lollimere: " << e.what() << "\n";
            return kExitUsage;
        }
        session->setScript(std::move(script));
        session->run(RunLimits{o.frames, o.seconds});
        // A `kill` line: the program ends as a killed one would, writing nothing more.
        if (session->killed()) return kExitKilled;

        // Failures are collected here: if the screenshot fails but the dump succeeds, the dump is
        // still written and the exit code is 1.
        int status = 0;
        if (o.screenshot) {
            std::string error;
            if (!session->screenshot(*o.screenshot, error)) {
                std::cerr << "lollimere: no screenshot " << o.screenshot->string() << ": " << error << "\n";
                status = kExitFailure;
            }
        }
        if (dumpToStdout) {
            writeDump(session->finishDump(), std::cout);
            // Buffered output can fail as late as the flush, so the stream is tested after it.
            std::cout.flush();
            if (!std::cout) {
                std::cerr << "lollimere: writing the dump to the standard output failed\n";
                status = kExitFailure;
            }
        } else if (o.dump && !writeDumpFile(*o.dump, session->finishDump())) {
            status = kExitFailure;
        }
        if (!session->flush()) status = kExitFailure;
        return status;
    } catch (const std::exception& e) {
        std::cerr << "lollimere: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace lm
