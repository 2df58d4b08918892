#include "core/saved_keys.h"

#include <cctype>
#include <charconv>

#include "platform/prefs_store.h"

namespace lm::saved {

namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
bool equalsLower(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != lower[i]) return false;
    return true;
}
}  // namespace

const char* flagText(bool value) { return value ? "True" : "False"; }

bool parseFlag(std::string_view text, bool fallback) {
    text = trim(text);
    if (equalsLower(text, "true")) return true;
    if (equalsLower(text, "false")) return false;
    return fallback;
}

int64_t parseLong(std::string_view text, int64_t fallback) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return fallback;
    return v;
}

std::string longText(int64_t value) { return std::to_string(value); }

std::string composite(std::string_view prefix, int index) {
    std::string k(prefix);
    k += std::to_string(index);
    return k;
}

std::string composite(std::string_view prefix, std::string_view name) {
    std::string k(prefix);
    k += name;
    return k;
}

bool getFlag(const PrefsStore& store, std::string_view key, bool def) {
    return parseFlag(store.getString(key, def ? "true" : "false"), def);
}

void setFlag(PrefsStore& store, std::string_view key, bool value) { store.setString(key, flagText(value)); }

int64_t getLong(const PrefsStore& store, std::string_view key) { return parseLong(store.getString(key, "0"), 0); }

void setLong(PrefsStore& store, std::string_view key, int64_t value) { store.setString(key, longText(value)); }

}  // namespace lm::saved
