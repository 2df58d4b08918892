/*
 * Replaces or writes one named file so that a failure on the way leaves a regular target as it
 * was. A name is first resolved to a Target, which settles between two paths: devices and pipes
 * are opened and written in place, everything else goes to a temporary file that is renamed over
 * the target. Both paths hand the stream to finish(), which runs the caller's writer and always
 * closes. The order of write, flush, sync, close and rename is what makes the replacement complete
 * before it becomes visible.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace lm {

namespace fs = std::filesystem;

namespace {

// Where a name leads.
struct Target {
    fs::path path;         // the file to replace or write (a link's destination)
    bool direct = false;   // not a regular file: written in place, never replaced
    bool exists = false;
    mode_t mode = 0;       // the permissions of the file being replaced
};

std::string systemError(int err) { return std::strerror(err); }

// Fills `t`, or returns why the name cannot be written.
std::string resolve(const fs::path& name, Target& t) {
    // A name that does not exist is no error: it returns with exists false and the path as given,
    // and the file is created later.
    t = Target{};
    t.path = name;
    struct stat st{};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return "cannot look at it: " + systemError(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        // stat() overwrites what lstat() found, so the checks below judge the link's destination
        // and not the link.
        if (::stat(name.c_str(), &st) != 0)
            return errno == ENOENT ? "it is a link to a file that does not exist" : "cannot follow its link: " + systemError(errno);
        if (S_ISREG(st.st_mode)) {
            char* real = ::realpath(name.c_str(), nullptr);
            if (!real) return "cannot follow its link: " + systemError(errno);
            // The rename must land on the destination, or it would replace the link itself. A link
            // to a device keeps its own name, since opening it follows the link anyway.
            t.path = real;
            std::free(real);
        }
    }
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    t.exists = true;
    t.direct = !S_ISREG(st.st_mode);
    // 07777 keeps the set-id and sticky bits along with the nine read, write and execute bits, and
    // drops the file type.
    t.mode = st.st_mode & 07777;
    return {};
}

// A bare name such as "dump.txt" has an empty parent path, which access() and open() could not
// use, so it becomes ".".
fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// Writes through `write`, flushes and closes; the stream is closed whatever happens.
bool finish(std::FILE* f, const std::function<bool(std::FILE*, std::string&)>& write, bool sync, std::string& why) {
    // Each step runs only while the earlier ones succeeded, so `why` keeps the first failure.
    bool ok = write(f, why);
    if (ok && std::fflush(f) != 0) ok = false, why = systemError(errno);
    if (ok && std::ferror(f)) ok = false, why = "a write failed";
    // Pipes and terminals do not support fsync, so the in-place path passes sync as false.
    if (ok && sync && ::fsync(::fileno(f)) != 0) ok = false, why = systemError(errno);
    if (std::fclose(f) != 0 && ok) ok = false, why = systemError(errno);
    return ok;
}

std::string tempSuffix() {
    static std::mt19937_64 draws{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
    static const char kHex[] = "0123456789abcdef";
    std::string s = ".tmp-";
    uint64_t v = draws();
    // Takes the low four bits of the draw twelve times, so 48 of its 64 bits end up in the name.
    for (int i = 0; i < 12; ++i, v >>= 4) s += kHex[v & 15];
    return s;
}

}  // namespace

std::string cannotWriteReason(const fs::path& name) {
    Target t;
    if (std::string why = resolve(name, t); !why.empty()) return why;
    // Only an in-place target needs write permission itself. Replacing a file needs it on the
    // folder, so a read-only file in a writable folder passes.
    if (t.direct) return ::access(t.path.c_str(), W_OK) == 0 ? std::string() : "it cannot be written: " + systemError(errno);
    const fs::path folder = folderOf(t.path);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "its folder does not exist";
    if (::access(folder.c_str(), W_OK) != 0) return "its folder cannot be written";
    return {};
}

bool writeFileSafely(const fs::path& name, const std::function<bool(std::FILE*, std::string&)>& write,
                     std::string& error) {
    error.clear();
    auto fail = [&](const std::string& why) {
        error = "cannot write " + name.string() + ": " + why;
        return false;
    };
    Target t;
    if (std::string why = resolve(name, t); !why.empty()) return fail(why);

    if (t.direct) {
        // Without O_CREAT, a device or pipe that has vanished since resolve() is an error and no
        // regular file appears in its place.
        const int fd = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return fail(systemError(errno));
        struct stat st{};
        // Only what was there when we looked (a device, a pipe) is written in place.
        if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
            ::close(fd);
            return fail("it changed while it was being opened");
        }
        std::FILE* f = ::fdopen(fd, "w");
        if (!f) {
            ::close(fd);
            return fail(systemError(errno));
        }
        std::string why;
        // fail() returns false, so the expression is true on success and otherwise sets the error
        // on its way out.
        return finish(f, write, false, why) || fail(why);
    }

    const fs::path folder = folderOf(t.path);
    const std::string base = "." + t.path.filename().string();
    fs::path temp;
    int fd = -1;
    // Only a name already taken is worth another draw; other errors return from inside the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / (base + tempSuffix());
        // Creating with the old file's mode means the new one is at no moment open to more users
        // than the old one was.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, t.exists ? t.mode : 0666);
        if (fd < 0 && errno != EEXIST) return fail("cannot create a file in " + folder.string() + ": " + systemError(errno));
    }
    if (fd < 0) return fail("no free temporary name in " + folder.string());
    // The new file keeps the permissions of the one it replaces (the umask applied to the open).
    if (t.exists) (void)::fchmod(fd, t.mode);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // close() and unlink() may change errno, so the reason is saved before cleaning up.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(systemError(err));
    }
    std::string why;
    if (!finish(f, write, true, why)) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    // Both names are in one folder, so the rename stays within a file system and swaps the file in
    // one step. The data was synced by finish() before this point.
    if (::rename(temp.c_str(), t.path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(systemError(err));
    }
    return true;
}

}  // namespace lm
