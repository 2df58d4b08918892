#include "platform/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/clock.h"

namespace lm {

namespace {

constexpr size_t kMaxFolder = 4096;
constexpr size_t kMaxVersion = 128;
constexpr int kMaxFrames = 64;

// Everything the handler reads, filled in at install time.
struct Config {
    char folder[kMaxFolder] = {};
    bool folderUsable = false;
    char version[kMaxVersion] = {};
};
Config gConfig;
volatile sig_atomic_t gHandling = 0;
// The handler's own stack, so it can run when the fault was the main stack running out.
alignas(16) char gAltStack[64 * 1024];

// Writes v in decimal, at least minDigits long (zeros in front), into out[24]; returns the length.
size_t decimal(char (&out)[24], uint64_t v, int minDigits = 1) {
    char reversed[24];
    size_t n = 0;
    do {
        reversed[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < sizeof reversed);
    while (n < size_t(minDigits) && n < sizeof reversed) reversed[n++] = '0';
    for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

// Text built in a fixed buffer and written out with write(2) only.
class Writer {
public:
    explicit Writer(int fd) : fd_(fd) {}
    ~Writer() { flush(); }
    Writer& text(const char* s) {
        for (; *s; ++s) byte(*s);
        return *this;
    }
    Writer& number(uint64_t v, int minDigits = 1) {
        char digits[24];
        const size_t n = decimal(digits, v, minDigits);
        for (size_t i = 0; i < n; ++i) byte(digits[i]);
        return *this;
    }
    Writer& hex(uintptr_t v) {
        text("0x");
        bool started = false;
        for (int shift = int(sizeof v * 8) - 4; shift >= 0; shift -= 4) {
            unsigned d = unsigned(v >> shift) & 0xF;
            if (d || started || shift == 0) {
                byte("0123456789abcdef"[d]);
                started = true;
            }
        }
        return *this;
    }
    void flush() {
        size_t done = 0;
        while (done < used_) {
            ssize_t n = ::write(fd_, buf_ + done, used_ - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        used_ = 0;
    }

private:
    void byte(char c) {
        if (used_ == sizeof buf_) flush();
        buf_[used_++] = c;
    }
    int fd_;
    char buf_[512];
    size_t used_ = 0;
};

const char* causeOf(int sig) {
    switch (sig) {
        case SIGSEGV: return "bad memory access";
        case SIGBUS: return "bad memory access (bus error)";
        case SIGFPE: return "arithmetic fault";
        case SIGILL: return "illegal instruction";
        default: return "fault";
    }
}

void writeReport(int fd, int sig, const siginfo_t* info, time_t now, pid_t pid) {
    Writer out(fd);
    out.text("Lollimere crash report\n");
    out.text("signal: ").text(CrashHandler::signalName(sig)).text(" (").number(uint64_t(sig)).text(")\n");
    // A positive code means the kernel raised it for a fault at an address; otherwise a process
    // sent it (kill, raise, abort).
    if (info && info->si_code > 0 && sig != SIGABRT)
        out.text("cause: ").text(causeOf(sig)).text(" at address ").hex(uintptr_t(info->si_addr)).text("\n");
    else if (info)
        out.text("cause: sent by process ").number(uint64_t(info->si_pid)).text("\n");
    out.text("version: ").text(gConfig.version).text("\n");
    const int64_t secs = int64_t(now);
    const int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const int64_t ofDay = secs - days * 86400;
    int y = 1970, m = 1, d = 1;
    civilFromDays(days, y, m, d);
    out.text("time: ").number(uint64_t(y), 4).text("-").number(uint64_t(m), 2).text("-").number(uint64_t(d), 2);
    out.text(" ").number(uint64_t(ofDay / 3600), 2).text(":").number(uint64_t(ofDay / 60 % 60), 2);
    out.text(":").number(uint64_t(ofDay % 60), 2).text(" UTC (").number(uint64_t(secs)).text(")\n");
    out.text("pid: ").number(uint64_t(pid)).text("\n");
    out.text("backtrace:\n");
    out.flush();
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    out.text("end of report\n");
}

[[noreturn]] void dieOf(int sig) {
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    _exit(128 + sig);  // only if the default action somehow did not end the process
}

extern "C" void onFatalSignal(int sig, siginfo_t* info, void*) {
    // A fault while writing the report: give up on it and die of the first signal's kind.
    if (gHandling) dieOf(sig);
    gHandling = 1;
    const time_t now = time(nullptr);
    const pid_t pid = getpid();

    char path[kMaxFolder + 64];
    size_t n = 0;
    auto add = [&](const char* s) {
        while (*s && n + 1 < sizeof path) path[n++] = *s++;
    };
    auto addNumber = [&](uint64_t v) {
        char digits[24];
        const size_t count = decimal(digits, v);
        for (size_t i = 0; i < count && n + 1 < sizeof path; ++i) path[n++] = digits[i];
    };
    add(gConfig.folder);
    add("/crash-");
    addNumber(uint64_t(now));
    add("-");
    addNumber(uint64_t(pid));
    add(".txt");
    path[n] = 0;

    // Always a new file: a file or a link already under this name is neither followed nor truncated.
    int fd = gConfig.folderUsable ? open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
    if (fd >= 0) {
        writeReport(fd, sig, info, now, pid);
        close(fd);
        Writer(STDERR_FILENO).text("lollimere: fatal signal ").text(CrashHandler::signalName(sig))
            .text("; crash report written to ").text(path).text("\n");
    } else {
        writeReport(STDERR_FILENO, sig, info, now, pid);
    }
    dieOf(sig);
}

// One line of printable text, whatever the caller passed (the version goes into the report as it is).
void copyText(char* to, size_t capacity, std::string_view from) {
    size_t n = 0;
    for (char c : from) {
        if (n + 1 >= capacity) break;
        to[n++] = (c >= 32 && c < 127) ? c : '?';
    }
    to[n] = 0;
}

// A path is a name of bytes: any folder name, in any language, is copied as it is.
void copyPath(char* to, size_t capacity, std::string_view from) {
    const size_t n = std::min(from.size(), capacity - 1);
    if (n > 0) std::memcpy(to, from.data(), n);
    to[n] = 0;
}

}  // namespace

const char* CrashHandler::signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGBUS: return "SIGBUS";
        default: return "signal";
    }
}

bool CrashHandler::install(const std::filesystem::path& folder, std::string_view version, std::string& error) {
    error.clear();
    const std::string dir = folder.string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool usable = !ec && std::filesystem::is_directory(folder, ec);
    if (dir.size() + 1 >= kMaxFolder) {
        error = "crash reports: the folder's path is too long (" + std::to_string(dir.size()) + " bytes)";
        usable = false;
    } else if (!usable) {
        error = "crash reports: cannot make the folder " + dir + (ec ? ": " + ec.message() : std::string());
    }
    if (!usable) error += "; reports will go to the standard error stream";

    copyPath(gConfig.folder, sizeof gConfig.folder, usable ? std::string_view(dir) : std::string_view());
    copyText(gConfig.version, sizeof gConfig.version, version);
    gConfig.folderUsable = usable;

    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = gAltStack;
        own.ss_size = sizeof gAltStack;
        if (sigaltstack(&own, nullptr) != 0) {
            error = std::string("crash reports: no alternate signal stack: ") + std::strerror(errno);
            return false;
        }
    }

    struct sigaction sa{};
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaddset(&sa.sa_mask, s);
    for (int s : kSignals)
        if (sigaction(s, &sa, nullptr) != 0) {
            error = std::string("crash reports: cannot handle ") + signalName(s) + ": " + std::strerror(errno);
            return false;
        }
    return true;
}

bool CrashHandler::installedFor(int signal) {
    struct sigaction current{};
    if (sigaction(signal, nullptr, &current) != 0) return false;
    return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onFatalSignal;
}

}  // namespace lm
