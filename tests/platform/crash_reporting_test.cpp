// Crash reporting: the dependency check answers from pump(); the fatal-signal handler exists only
// once the default instance was fetched, and a process that crashes still dies of its signal
// after writing a report. Crashes happen in child processes so this one is unharmed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "platform/crash_handler.h"
#include "platform/crash_reporting.h"

namespace lm {
namespace {

namespace fs = std::filesystem;
constexpr const char* kVersion = "9.8.7-test";

// A default result means pipe() failed: pid is -1 and nothing was captured. status is the raw word
// from waitpid, to be read only through WIFEXITED, WIFSIGNALED and their partners.
struct ChildResult {
    pid_t pid = -1;
    int status = 0;
    std::string stderrText;
};

// Runs `body` in a child process that starts with the default action for every fatal signal, no
// core file and its standard error stream captured; the child exits with 0 if body returns.
ChildResult inChild(const std::function<void()>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    // fork copies unwritten stdio buffers, so pending text could be printed once by each process
    // unless it is flushed first.
    std::fflush(nullptr);
    ChildResult result;
    result.pid = fork();
    if (result.pid == 0) {
        close(pipeFds[0]);
        // Replacing descriptor 2 itself also catches text written straight to the descriptor, not
        // just output through the stderr stream.
        dup2(pipeFds[1], STDERR_FILENO);
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Signal handlers survive fork, so any that the test process holds would otherwise still
        // be in place when body runs.
        for (int s : CrashHandler::kSignals) std::signal(s, SIG_DFL);
        body();
        // _exit skips atexit handlers and static destructors, which belong to the test process
        // that was copied.
        _exit(0);
    }
    // read reports end of file only once every write end is closed, so keeping this one open would
    // make the loop below wait forever.
    close(pipeFds[1]);
    char buf[4096];
    // The pipe is drained before waitpid: a child that fills it blocks in write, and a parent
    // already waiting for its exit would never empty it.
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) result.stderrText.append(buf, size_t(n));
    close(pipeFds[0]);
    waitpid(result.pid, &result.status, 0);
    return result;
}

// A file that can't be opened gives an empty string, which then fails the callers' searches for
// expected text.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The backtrace section: the lines between "backtrace:" and "end of report".
std::vector<std::string> frameLines(const std::string& report) {
    std::vector<std::string> lines;
    size_t at = report.find("backtrace:\n");
    if (at == std::string::npos) return lines;
    // 11 is the length of "backtrace:\n", so reading starts at the first frame. Without an "end of
    // report" line the result runs to the end of the text.
    std::istringstream in(report.substr(at + 11));
    for (std::string line; std::getline(in, line) && line != "end of report";) lines.push_back(line);
    return lines;
}

TEST(CrashReportingTest, TheDependencyCheckAnswersAvailableOnlyFromPump) {
    test::TempArtDir dir;
    auto crash = createCrashReporting(dir.path(), kVersion);
    std::vector<DependencyStatus> answers;
    crash->checkDependenciesAsync([&](DependencyStatus s) {
        answers.push_back(s);
        // A check started by a completion waits for the next pump.
        crash->checkDependenciesAsync([&](DependencyStatus again) { answers.push_back(again); });
    });
    EXPECT_TRUE(answers.empty());
    crash->pump();
    EXPECT_EQ(answers, std::vector<DependencyStatus>{DependencyStatus::Available});
    crash->pump();
    EXPECT_EQ(answers, std::vector<DependencyStatus>(2, DependencyStatus::Available));
    // Completions run once: with nothing queued, a third pump leaves the count at two.
    crash->pump();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_FALSE(fs::exists(dir.path() / "crashes")) << "nothing is prepared before the default instance";
}

// The checks run in a child because installed handlers would stay with the test process, and they
// report through exit codes. The loop expecting no handler has to come before defaultInstance(),
// which installs them.
TEST(CrashReportingTest, TheHandlerIsInstalledOnlyWhenTheDefaultInstanceIsFetched) {
    test::TempArtDir dir;
    ChildResult child = inChild([&] {
        auto crash = createCrashReporting(dir.path(), kVersion);
        crash->checkDependenciesAsync([](DependencyStatus) {});
        crash->pump();
        for (int s : CrashHandler::kSignals)
            if (CrashHandler::installedFor(s)) _exit(1);
        CrashReportingInstance& instance = crash->defaultInstance();
        if (!instance.installed()) _exit(2);
        for (int s : CrashHandler::kSignals)
            if (!CrashHandler::installedFor(s)) _exit(3);
        if (&crash->defaultInstance() != &instance) _exit(4);
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.stderrText;
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << "1: installed too early, 2-3: not installed, 4: a second instance";
    EXPECT_TRUE(fs::is_directory(dir.path() / "crashes"));
}

// Fatal faults, raised and real. Each runs in its own child with a fetched default instance.
// Volatile, so the compiler can neither see the faults coming nor fold them away.
volatile int gZero = 0;
volatile int gOne = 1;
// Each call takes at least 1 KiB of stack, so an 8 MiB stack is gone after about 8,000 calls, long
// before the depth nears INT_MAX.
volatile int gDepthLimit = INT_MAX;

// Adding frame[0] after the call returns keeps this from being a tail call, which could become a
// loop that never uses up the stack.
int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth >= gDepthLimit) return frame[0];
    return recurse(depth + 1) + frame[0];
}

struct Crash {
    const char* name;
    int signal;
    void (*crash)();
    const char* cause;  // a line the report must hold
};

// raise and abort send the signal from the process itself, so their reports name a sender; real
// faults name an address. The null write knows its address exactly, while the other faults match
// only up to "0x" because theirs vary.
const Crash kCrashes[] = {
    {"raise SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }, "cause: sent by process "},
    {"null write", SIGSEGV, [] {
         // The pointer is volatile as well as its target, so the compiler can't assume it is null
         // and drop or replace the write.
         volatile int* volatile target = nullptr;
         *target = 42;
     }, "cause: bad memory access at address 0x0\n"},
    {"stack overflow", SIGSEGV, [] { std::printf("%d\n", recurse(0)); }, "cause: bad memory access at address 0x"},
    {"abort", SIGABRT, [] { std::abort(); }, "cause: sent by process "},
    {"division by zero", SIGFPE, [] { std::printf("%d\n", gOne / gZero); }, "cause: arithmetic fault at address 0x"},
    {"raise SIGILL", SIGILL, [] { raise(SIGILL); }, "cause: sent by process "},
    {"raise SIGBUS", SIGBUS, [] { raise(SIGBUS); }, "cause: sent by process "},
};

class CrashReportTest : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashReportTest, TheProcessDiesOfItsSignalAfterWritingAReport) {
    const Crash& c = GetParam();
    test::TempArtDir dir;
    const time_t before = time(nullptr);
    ChildResult child = inChild([&] {
        auto crash = createCrashReporting(dir.path(), kVersion);
        // The default instance is fetched inside the completion, so the handler exists only after
        // pump() has run; crashing before that would leave no report.
        crash->checkDependenciesAsync([&](DependencyStatus) { crash->defaultInstance(); });
        crash->pump();
        c.crash();
    });
    const time_t after = time(nullptr);
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "the child did not die of a signal (status " << child.status
                                           << "); stderr: " << child.stderrText;
    EXPECT_EQ(WTERMSIG(child.status), c.signal);

    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(dir.path() / "crashes")) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u) << child.stderrText;
    // crash-<epoch seconds>-<pid>.txt
    const std::string name = reports[0].filename().string();
    const std::string suffix = "-" + std::to_string(child.pid) + ".txt";
    ASSERT_EQ(name.rfind("crash-", 0), 0u) << name;
    ASSERT_GT(name.size(), suffix.size() + 6);
    ASSERT_EQ(name.substr(name.size() - suffix.size()), suffix) << name;
    // For "crash-1700000000-4321.txt", 25 characters with a 9-character suffix, this takes 25 - 6
    // - 9 = 10 characters from position 6: 1700000000. The length check above ensures at least one
    // character is left for stoll.
    const long long stamp = std::stoll(name.substr(6, name.size() - 6 - suffix.size()));
    // Both clock readings are whole seconds taken around the child's life, so equality is allowed
    // at either end.
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);

    const std::string report = readFile(reports[0]);
    EXPECT_NE(report.find("signal: " + std::string(CrashHandler::signalName(c.signal)) + " (" +
                          std::to_string(c.signal) + ")\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(c.cause), std::string::npos) << report;
    EXPECT_NE(report.find("version: 9.8.7-test\n"), std::string::npos) << report;
    EXPECT_NE(report.find("time: "), std::string::npos) << report;
    // The time inside the report must be the same second as the one in its file name.
    EXPECT_NE(report.find(" UTC (" + std::to_string(stamp) + ")\n"), std::string::npos) << report;
    EXPECT_NE(report.find("pid: " + std::to_string(child.pid) + "\n"), std::string::npos) << report;
    const std::vector<std::string> frames = frameLines(report);
    ASSERT_GE(frames.size(), 2u) << report;
    for (const std::string& f : frames) EXPECT_NE(f.find("[0x"), std::string::npos) << f;
    // Checked separately because frameLines also accepts a report that stops in the middle of the
    // backtrace.
    EXPECT_NE(report.find("end of report\n"), std::string::npos) << "the report was cut short";
    EXPECT_NE(child.stderrText.find("crash report written to " + reports[0].string()), std::string::npos)
        << child.stderrText;
}

// Test names may hold only letters, digits and underscores, so "division by zero" becomes
// "division_by_zero". Names in kCrashes must stay distinct after this replacement.
INSTANTIATE_TEST_SUITE_P(Faults, CrashReportTest, ::testing::ValuesIn(kCrashes), [](const auto& p) {
    std::string n = p.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A data folder named in any language: the report lands in it, named as it is.
TEST(CrashReportingTest, TheReportIsWrittenIntoAFolderOfAnyName) {
    test::TempArtDir dir;
    // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
    // and the "e" of "es" is one. Only the path is built here; the test doesn't create the folder.
    const fs::path data = dir.path() / "donn\xc3\xa9" "es \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0";
    ChildResult child = inChild([&] {
        auto crash = createCrashReporting(data, kVersion);
        // Leaving with a code makes the WIFSIGNALED check fail, so a missing handler isn't
        // mistaken for a crash without a report.
        if (!crash->defaultInstance().installed()) _exit(2);
        std::abort();
    });
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.stderrText;
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(data / "crashes")) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u) << child.stderrText;
    EXPECT_NE(readFile(reports[0]).find("signal: SIGABRT"), std::string::npos);
    EXPECT_NE(child.stderrText.find("crash report written to " + reports[0].string()), std::string::npos)
        << child.stderrText;
}

TEST(CrashReportingTest, WithoutAUsableFolderTheReportGoesToStandardError) {
    test::TempArtDir dir;
    // A regular file in the way stops a folder being made beneath it whatever the user's
    // permissions, so this also holds when run as root.
    const fs::path notAFolder = dir.write("data", "a file where the data folder should be");
    ChildResult child = inChild([&] {
        auto crash = createCrashReporting(notAFolder, kVersion);
        // The handler must be installed even though no report file can be created.
        if (!crash->defaultInstance().installed()) _exit(2);
        std::abort();
    });
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.stderrText;
    EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
    EXPECT_NE(child.stderrText.find("cannot make the folder"), std::string::npos) << child.stderrText;
    EXPECT_NE(child.stderrText.find("signal: SIGABRT"), std::string::npos) << child.stderrText;
    EXPECT_NE(child.stderrText.find("version: 9.8.7-test"), std::string::npos) << child.stderrText;
    // frameLines skips everything before "backtrace:", so the folder message ahead of the report
    // doesn't count as a frame.
    EXPECT_GE(frameLines(child.stderrText).size(), 2u) << child.stderrText;
}

}  // namespace
}  // namespace lm
