#include "platform/crash_reporting.h"

#include <cstdio>
#include <vector>

#include "platform/crash_handler.h"

namespace lm {

namespace {

class DesktopCrashReportingInstance final : public CrashReportingInstance {
public:
    explicit DesktopCrashReportingInstance(bool installed) : installed_(installed) {}
    bool installed() const override { return installed_; }

private:
    bool installed_;
};

// The desktop has everything the reporter needs, so the check always answers Available; it
// answers from pump(), as the device's check answers later on the main thread.
class DesktopCrashReporting final : public CrashReporting {
public:
    DesktopCrashReporting(std::filesystem::path dataDir, std::string version)
        : dataDir_(std::move(dataDir)), version_(std::move(version)) {}

    void checkDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        waiting_.push_back(std::move(done));
    }

    void pump() override {
        if (pumping_ || waiting_.empty()) return;
        pumping_ = true;
        // Checks started by a completion wait for the next pump.
        answering_.swap(waiting_);
        for (auto& done : answering_)
            if (done) done(DependencyStatus::Available);
        answering_.clear();
        pumping_ = false;
    }

    CrashReportingInstance& defaultInstance() override {
        if (!instance_) {
            std::string error;
            bool installed = CrashHandler::install(dataDir_ / "crashes", version_, error);
            if (!error.empty()) std::fprintf(stderr, "lollimere: %s\n", error.c_str());
            instance_ = std::make_unique<DesktopCrashReportingInstance>(installed);
        }
        return *instance_;
    }

private:
    std::filesystem::path dataDir_;
    std::string version_;
    std::vector<std::function<void(DependencyStatus)>> waiting_, answering_;
    std::unique_ptr<DesktopCrashReportingInstance> instance_;
    bool pumping_ = false;
};

}  // namespace

std::unique_ptr<CrashReporting> createCrashReporting(const std::filesystem::path& dataDir, std::string version) {
    return std::make_unique<DesktopCrashReporting>(dataDir, std::move(version));
}

}  // namespace lm
