#pragma once
// Writing a file the user named (the dump, screenshots) without touching anything else.
//
// A regular file, or a name that does not exist yet, is written to a new temporary file in the
// same folder and then renamed over the name, so an earlier file is replaced only by a complete
// one. The temporary file is always created new (O_CREAT | O_EXCL | O_NOFOLLOW): a link or a file
// planted under a guessable name is never opened, followed or overwritten. A name that is a link
// to a regular file replaces the file the link points to and keeps the link.
//
// A name that exists and is not a regular file (a device such as /dev/null, a pipe, the terminal,
// /dev/stdout) is opened and written directly; it is never removed or replaced.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace lm {

// Writes `what` into the stream and returns whether it went well (false with `error` set stops the
// write; the target is then left as it was). Returns false with a message naming the file in
// `error` when anything fails.
bool writeFileSafely(const std::filesystem::path& target,
                     const std::function<bool(std::FILE* out, std::string& error)>& write, std::string& error);

// Why the target could not be written, before anything is written ("it is a folder", "its folder
// does not exist", "its folder cannot be written", "it cannot be written"); empty when it can.
std::string cannotWriteReason(const std::filesystem::path& target);

}  // namespace lm
