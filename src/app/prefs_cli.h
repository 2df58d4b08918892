#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lm {

// `lollimere prefs ...`: lists, reads, writes and deletes saved preferences.
// args are the words after "prefs": list | get KEY | set KEY int|float|text VALUE | delete KEY, each with
// an optional --data-dir DIR anywhere ("--" ends the options, so a value may start with "--").
// Returns the exit status: 0 done, 1 missing key or nothing saved, 2 bad usage or a bad value.
int runPrefsCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lm
