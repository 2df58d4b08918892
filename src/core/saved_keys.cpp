/*
 * Turns preference text and numbers into checked values and back. Reads go through the store with
 * a default, then a parse or range test. A value that fails is reported under its key and replaced
 * by one the caller can use, so callers need no error path of their own. The stored value itself
 * is left as it was.
 */
#include "core/saved_keys.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/prefs_store.h"

namespace lm::saved {

namespace {
// Only narrows the view, so the result points into the caller's text and lives no longer than it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
// `lower` must already be lower case, since only `s` is folded. The cast matters because tolower
// is undefined for negative char values.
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
    // The whole text must be consumed: "12a" stops at the "a" and gives the fallback, as do a
    // leading space, a plus sign and a number too large for 64 bits.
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

float clampAmount(float value) {
    if (!(value > 0)) return 0;  // also NaN
    if (value >= kMaxAmount) return kMaxAmount;
    return value;
}

float getAmount(const PrefsStore& store, std::string_view key) {
    const float stored = store.getFloat(key, 0);
    const float amount = clampAmount(stored);
    // Written as a negated equality so that NaN, which equals nothing, is reported too.
    if (!(amount == stored))
        store.report(key, "holds " + PrefsStore::formatFloat(stored) + ", not an amount from 0 to " +
                              PrefsStore::formatFloat(kMaxAmount) + "; reading it as " + PrefsStore::formatFloat(amount));
    return amount;
}

int getIntInRange(const PrefsStore& store, std::string_view key, int def, int lo, int hi) {
    // A value that is not a whole number gives the default, reported by the store.
    const int value = store.getInt(key, def);
    if (value >= lo && value <= hi) return value;
    store.report(key, "holds " + std::to_string(value) + ", outside " + std::to_string(lo) + " to " +
                          std::to_string(hi) + "; reading it as " + std::to_string(def));
    return def;
}

// With a count of 5 the accepted values are 0 to 4.
int getIndex(const PrefsStore& store, std::string_view key, int count) {
    return getIntInRange(store, key, 0, 0, count - 1);
}

int getWorldNumber(const PrefsStore& store, int worlds) {
    const int w = getIndex(store, keys::worldNumber, worlds);
    // World 0 needs no flag. For the others an absent flag reads as false, so the world counts as
    // locked.
    if (w == 0 || getFlag(store, composite(keys::worldFlagsPrefix, w), false)) return w;
    store.report(keys::worldNumber, "holds world " + std::to_string(w) + ", which is locked; reading it as 0");
    return 0;
}

bool getFlag(const PrefsStore& store, std::string_view key, bool def) {
    const std::string text = store.getString(key, def ? "true" : "false");
    const bool value = parseFlag(text, def);
    // Parsing again with the opposite default shows whether the text was readable. "True" gives
    // true both times, while "yes" gives whichever default was passed, so the two results differ.
    if (value != parseFlag(text, !def))
        store.report(key, "holds \"" + text + "\", not \"True\" or \"False\"; reading it as " + flagText(def));
    return value;
}

void setFlag(PrefsStore& store, std::string_view key, bool value) { store.setString(key, flagText(value)); }

int64_t getLong(const PrefsStore& store, std::string_view key) {
    const std::string text = store.getString(key, "0");
    constexpr int64_t kUnreadable = INT64_MIN;
    const int64_t value = parseLong(text, kUnreadable);
    // The smallest 64-bit value doubles as the failure mark, so the text is compared to tell a
    // genuinely stored minimum from text that did not parse.
    if (value != kUnreadable || text == longText(kUnreadable)) return value;
    store.report(key, "holds \"" + text + "\", not a whole number; reading it as 0");
    return 0;
}

void setLong(PrefsStore& store, std::string_view key, int64_t value) { store.setString(key, longText(value)); }

}  // namespace lm::saved
