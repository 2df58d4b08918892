#pragma once
// Crash reporting: an asynchronous dependency check, and a default instance that, once fetched,
// writes a report for every fatal signal into crashes/ in the data folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lm {

enum class DependencyStatus { Available, Unavailable };

class CrashReportingInstance {
public:
    virtual ~CrashReportingInstance() = default;
    virtual bool installed() const = 0;
};

class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    // Starts the check; `done` runs later on the main thread (from pump()).
    virtual void checkDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // Delivers completed checks; the session calls it once per frame.
    virtual void pump() = 0;
    // The default instance: installs the fatal-signal handler on first call.
    virtual CrashReportingInstance& defaultInstance() = 0;
};

// The desktop crash reporter writing into dataDir/crashes/.
std::unique_ptr<CrashReporting> createCrashReporting(const std::filesystem::path& dataDir, std::string version);

}  // namespace lm
