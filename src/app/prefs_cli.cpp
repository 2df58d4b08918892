#include "app/prefs_cli.h"

#include "platform/prefs_store.h"
#include "platform/printable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lm {

namespace {

constexpr std::string_view kUsage =
    "usage: lollimere prefs list [--data-dir DIR]\n"
    "       lollimere prefs get KEY [--data-dir DIR]\n"
    "       lollimere prefs set KEY int|float|text VALUE [--data-dir DIR]\n"
    "       lollimere prefs delete KEY [--data-dir DIR]\n"
    "list prints one KEY<TAB>KIND<TAB>VALUE line per key (tabs, line breaks and backslashes in keys\n"
    "and texts written as \\t, \\n, \\\\); \"--\" ends the options.\n";

int usageError(std::ostream& err, std::string_view problem) {
    err << "prefs: " << problem << '\n' << kUsage;
    return 2;
}

// A whole number in int range, nothing around it.
std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A finite decimal number in float range, nothing around it.
std::optional<float> parseFloat(std::string_view text) {
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keeps one entry on one line of the listing.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
                    out += code;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

struct Command {
    std::string_view name;
    std::size_t operands;  // words after the command's name
};

constexpr Command kCommands[] = {{"list", 0}, {"get", 1}, {"set", 3}, {"delete", 1}};

}  // namespace

int runPrefsCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> dataDir;
    std::vector<std::string_view> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--data-dir") {
            if (i + 1 == args.size() || args[i + 1].empty()) return usageError(err, "--data-dir needs a folder");
            dataDir = args[++i];
        } else if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        } else {
            words.push_back(arg);
        }
    }

    if (words.empty()) return usageError(err, "no command given");
    if (words[0] == "help") {
        out << kUsage;
        return 0;
    }
    const Command* command = nullptr;
    for (const Command& candidate : kCommands)
        if (candidate.name == words[0]) command = &candidate;
    if (!command) return usageError(err, "unknown command \"" + printable(words[0]) + "\"");
    if (words.size() - 1 != command->operands)
        return usageError(err, "\"" + std::string(command->name) + "\" takes " + std::to_string(command->operands) +
                                   (command->operands == 1 ? " argument" : " arguments"));

    // Everything is checked before the store is opened, so a bad command leaves it as it was.
    const std::string_view key = command->operands > 0 ? words[1] : std::string_view();
    if (command->operands > 0 && key.empty()) return usageError(err, "the key must not be empty");
    std::optional<PrefsStore::Kind> kind;
    std::optional<int> intValue;
    std::optional<float> floatValue;
    if (command->name == "set") {
        kind = PrefsStore::kindFromName(words[2]);
        if (!kind) return usageError(err, "unknown kind \"" + printable(words[2]) + "\" (use int, float or text)");
        const std::string_view value = words[3];
        if (*kind == PrefsStore::Kind::Int && !(intValue = parseInt(value))) {
            err << "prefs: \"" << printable(value) << "\" is not an int (a whole number from -2147483648 to 2147483647)\n";
            return 2;
        }
        if (*kind == PrefsStore::Kind::Float && !(floatValue = parseFloat(value))) {
            err << "prefs: \"" << printable(value) << "\" is not a float (a finite decimal number such as 2.5 or -1e3)\n";
            return 2;
        }
    }

    PrefsStore store(dataDir ? *dataDir : PrefsStore::defaultDataDir(), err);
    const std::string location = store.filePath().string();

    if (command->name == "list") {
        for (const PrefsStore::Entry& entry : store.entries())
            out << escaped(entry.key) << '\t' << PrefsStore::kindName(entry.kind) << '\t' << escaped(entry.value)
                << '\n';
        return 0;
    }
    if (command->name == "get") {
        const std::optional<PrefsStore::Entry> entry = store.entry(key);
        if (!entry) {
            err << "prefs: no key \"" << printable(key) << "\" in " << location << '\n';
            return 1;
        }
        out << entry->value << '\n';
        return 0;
    }
    if (command->name == "delete") {
        if (!store.hasKey(key)) {
            err << "prefs: no key \"" << printable(key) << "\" in " << location << '\n';
            return 1;
        }
        store.deleteKey(key);
    } else if (intValue) {
        store.setInt(key, *intValue);
    } else if (floatValue) {
        store.setFloat(key, *floatValue);
    } else {
        store.setString(key, words[3]);
    }
    // The store has said why when the change could not be saved.
    return store.flush() ? 0 : 1;
}

}  // namespace lm
