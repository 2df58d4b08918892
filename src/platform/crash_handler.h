#pragma once
// The process-wide handler of fatal signals (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS). It runs
// on an alternate signal stack (so a stack overflow is reported too), writes a report into
// crash-<epoch seconds>-<pid>.txt in the folder it was given: the signal, where it came from,
// the version, the time and a backtrace. Then it puts the signal's default action back and
// raises it again, so the process still dies of it. Everything the handler needs is prepared
// at install time; inside it only async-signal-safe calls are made. When the file cannot be
// written the report goes to the standard error stream instead.
//
// Signal handlers belong to the whole process, so there is one configuration: installing again
// (another folder or version) replaces it. The alternate stack is set up for the calling thread
// (the main thread) unless that thread already has one.
#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

namespace lm {

class CrashHandler {
public:
    static constexpr std::array<int, 5> kSignals{SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

    // Creates the folder, prepares the report's fixed parts and installs the handler for every
    // fatal signal. Returns false with the reason in `error` when the handler could not be
    // installed; a folder that cannot be made is reported in `error` too, but the handler is
    // still installed (its reports then go to the standard error stream) and true is returned.
    static bool install(const std::filesystem::path& folder, std::string_view version, std::string& error);
    // Whether this handler is the one installed for that signal now.
    static bool installedFor(int signal);
    // The signal's name ("SIGSEGV"); "signal" for one it does not know.
    static const char* signalName(int signal);
};

}  // namespace lm
