// The shared encodings of saved values and the clock readings of the daily features.
#include <gtest/gtest.h>

#include "core/clock_helpers.h"
#include "core/saved_keys.h"
#include "platform/clock.h"

namespace lm {
namespace {

// In the first six rows the fallback is the opposite of the expected value, so a parser that
// merely returned the fallback would fail. "yes" is listed with both fallbacks to show that
// unknown text yields whichever one was passed. Space inside the word, as in "tru e", is not
// removed.
TEST(SavedFlags, ParseIsCaseInsensitiveAndIgnoresSurroundingSpace) {
    struct Case {
        const char* text;
        bool fallback;
        bool expected;
    } cases[] = {
        {"True", false, true},   {"TRUE", false, true},    {" true ", false, true}, {"\ttrue\n", false, true},
        {"False", true, false},  {"fAlSe", true, false},   {"yes", false, false},   {"yes", true, true},
        {"", true, true},        {"1", false, false},      {"tru e", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saved::parseFlag(c.text, c.fallback), c.expected) << '"' << c.text << '"';
    EXPECT_STREQ(saved::flagText(true), "True");
    EXPECT_STREQ(saved::flagText(false), "False");
}

TEST(SavedLongs, DecimalTextRoundTripsAndRejectsJunk) {
    // The two extremes show that neither end of the 64-bit range is lost on the way through text.
    for (int64_t v : {int64_t(0), int64_t(-1), int64_t(86400000), INT64_MAX, INT64_MIN})
        EXPECT_EQ(saved::parseLong(saved::longText(v), 7), v);
    EXPECT_EQ(saved::longText(-42), "-42");
    // Unlike flags, numbers allow no surrounding space. A valid prefix is not enough either: "12a"
    // gives the fallback 7, not 12. The twenty nines exceed INT64_MAX, which has nineteen digits.
    for (const char* bad : {"", "12a", " 12", "1,000", "+-3", "99999999999999999999"})
        EXPECT_EQ(saved::parseLong(bad, 7), 7) << bad;
}

TEST(SavedKeys, CompositeKeysHaveNoSeparatorOrLeadingZeros) {
    EXPECT_EQ(saved::composite(keys::worldFlagsPrefix, 3), "worldFlagsKey3");
    EXPECT_EQ(saved::composite("didMsKey", "spendcoins"), "didMsKeyspendcoins");
    EXPECT_EQ(saved::composite(keys::candyPointsPrefix, 0), "candyPointsKey0");
    EXPECT_EQ(saved::composite("maskFlagsKey", 12), "maskFlagsKey12");
}

TEST(ClockHelpers, TillNextDayIsBetweenOneMillisecondAndOneDay) {
    SettableClock clock;
    clock.setLocal(2026, 12, 23, 23, 59, 59);
    clock.setEpochMillis(clock.now().epochMillis + 500);
    EXPECT_EQ(tillNextDayMillis(clock), 500);
    // Exactly at midnight the answer is a whole day, not 0.
    clock.setLocal(2026, 12, 24, 0, 0, 0);
    EXPECT_EQ(tillNextDayMillis(clock), 86400000);
    clock.setLocal(2028, 2, 28, 12, 0, 0);  // across a leap day the next midnight is the 29th
    EXPECT_EQ(tillNextDayMillis(clock), 12 * 3600000);
}

TEST(ClockHelpers, SystemTimeIsTheLocalWallClockAndBootIsZeroWithoutABootClock) {
    // The offset is in minutes: 120 of them add 7,200,000 ms to the epoch time.
    SettableClock utcPlusTwo(false, 120);
    utcPlusTwo.setEpochMillis(1'700'000'000'000);
    EXPECT_EQ(timeSystemMillis(utcPlusTwo), 1'700'000'000'000 + 7'200'000);
    EXPECT_EQ(timeBootMillis(utcPlusTwo), 0);

    SettableClock device(true);
    device.setBootMillis(123456);
    device.advanceMillis(1000);
    EXPECT_EQ(timeBootMillis(device), 124456);
}

}  // namespace
}  // namespace lm
