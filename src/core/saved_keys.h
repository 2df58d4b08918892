#pragma once
// The saved format: every preference key the game writes, and the encodings every owner of a key
// shares. Flags are stored as the text "True" or "False" and read case-insensitively with
// surrounding white space ignored; 64-bit values are decimal text; composite keys are a prefix
// followed directly by an index or a mission name.
#include <cstdint>
#include <string>
#include <string_view>

namespace lm {

class PrefsStore;

namespace keys {
// Wallet
inline constexpr const char* totalCoinCount = "totalCoinCountSGKey";
inline constexpr const char* totalGemCount = "totalGemCountSGKey";
inline constexpr const char* totalTaffyCount = "totalTaffyCountSGKey";
inline constexpr const char* candyPointsPrefix = "candyPointsKey";  // + world 0..4
// Worlds
inline constexpr const char* worldNumber = "worldNumberKey";
inline constexpr const char* worldFlagsPrefix = "worldFlagsKey";  // + world 1..4
// Clothing
inline constexpr const char* maskFlagsPrefix = "maskFlagsKey";
inline constexpr const char* maskSelected = "maskSelectedKey";
inline constexpr const char* hatFlagsPrefix = "hatFlagsKey";
inline constexpr const char* hatSelected = "hatSelectedKey";
// Powerups
inline constexpr const char* ghostFlagsPrefix = "ghostFlagsKey";
inline constexpr const char* selectedGhost = "selectedGhostKey";
// Seconds bought per powerup (magnet, shield, ghost, unlimited energy, double coins, sweet candy),
// and the older saves' whole durations, only read to convert them.
inline constexpr const char* powerupAddTime[6] = {"magnetAddTimeKey",  "shieldAddTimeKey",     "ghostAddTimeKey",
                                                  "nomanaAddTimeKey",  "doublecoinAddTimeKey", "sweetcandyAddTimeKey"};
inline constexpr const char* powerupLegacyTime[6] = {"magnetTimeKey", "shieldTimeKey",     "ghostTimeKey",
                                                     "nomanaTimeKey", "doublecoinTimeKey", "sweetcandyTimeKey"};
// Customisation
inline constexpr const char* skinSelected = "skinSelectedKey";
inline constexpr const char* hairSelected = "hairSelectedKey";
inline constexpr const char* eyesSelected = "eyesSelectedKey";
inline constexpr const char* vipColorsFlag = "VIPColorsFlagKey";
// Missions
inline constexpr const char* missionOne = "missionOneKey";
inline constexpr const char* missionTwo = "missionTwoKey";
inline constexpr const char* missionThree = "missionThreeKey";
inline constexpr const char* missionDaily = "missionDailyKey";
// Per mission: the prefix followed by the mission's key word.
inline constexpr const char* countMsMultiPrefix = "countMsMultiKey";
inline constexpr const char* countDsMultiPrefix = "countDsMultiKey";
inline constexpr const char* didMsPrefix = "didMsKey";
inline constexpr const char* didDsPrefix = "didDsKey";
inline constexpr const char* activeMsPrefix = "activeMsKey";
inline constexpr const char* activeDsPrefix = "activeDsKey";
inline constexpr const char* doneMsPrefix = "doneMsKey";
inline constexpr const char* doneDsPrefix = "doneDsKey";
inline constexpr const char* useMsPrefix = "useMsKey";
inline constexpr const char* useDsPrefix = "useDsKey";
inline constexpr const char* dailyMissionFlag = "dailyMissionFlagKey";
inline constexpr const char* timeTillNextDayMission = "timeTillNextDayMissionKey";
inline constexpr const char* timeSavedBootMission = "timeSavedBootMissionKey";
inline constexpr const char* timeSavedSystemMission = "timeSavedSystemMissionKey";
// Daily free reward
inline constexpr const char* dailyRewardNumber = "dailyRewardNumberKey";
inline constexpr const char* timeTillNextDayReward = "timeTillNextDayRewardKey";
inline constexpr const char* timeSavedBootReward = "timeSavedBootRewardKey";
inline constexpr const char* timeSavedSystemReward = "timeSavedSystemRewardKey";
// Rewarded videos: an earned reward not paid yet (its reward name), and for doubled coins the
// run's coins to add again; both are taken off in the commit that pays it.
inline constexpr const char* pendingReward = "pendingRewardKey";
inline constexpr const char* pendingRewardCoins = "pendingRewardCoinsKey";
// Records: the longest run's distance in meters (float)
inline constexpr const char* bestDistance = "bestDistanceKey";
// Sound settings
inline constexpr const char* soundFlag = "soundFlagKey";
inline constexpr const char* worldMusicFlag = "worldMusicFlagKey";
// First launch
inline constexpr const char* firstTimeAppOpen = "firstTimeAppOpenKey";
}  // namespace keys

namespace saved {

// "True" / "False", the standard capitalised text of a boolean.
const char* flagText(bool value);
// Case-insensitive "true"/"false" with surrounding white space ignored; anything else gives
// `fallback` (the key's default).
bool parseFlag(std::string_view text, bool fallback);
// Decimal digits of a signed 64-bit integer; anything else gives `fallback`.
int64_t parseLong(std::string_view text, int64_t fallback);
std::string longText(int64_t value);

// A prefix followed directly by a decimal index (no separator, no leading zeros) or a name.
std::string composite(std::string_view prefix, int index);
std::string composite(std::string_view prefix, std::string_view name);

// Wallet amounts (coins, gems, taffy, candy points) are floats from 0 to kMaxAmount. 2^24 is the
// largest range in which a float holds every whole number, so every single coin earned still
// counts; it is tens of thousands of the longest runs.
inline constexpr float kMaxAmount = 16777216.0f;
// The amount in range: below 0 and NaN give 0, above the most (infinity too) gives the most.
float clampAmount(float value);
// A saved amount brought into range; a stored value out of range is reported with its key.
float getAmount(const PrefsStore& store, std::string_view key);

// A saved index or level from `lo` to `hi`; absent gives `def`, anything else outside the range
// (or not a whole number) gives `def` and is reported with its key.
int getIntInRange(const PrefsStore& store, std::string_view key, int def, int lo, int hi);
// An index into a list of `count` entries; outside it gives 0, the default item that is always there.
int getIndex(const PrefsStore& store, std::string_view key, int count);
// The selected world: an index below `worlds` whose world is unlocked; otherwise world 0.
int getWorldNumber(const PrefsStore& store, int worlds);

// Typed access through the encodings. Flags and 64-bit values that do not parse give the default
// and are reported. Writes do not flush: callers flush after their group.
bool getFlag(const PrefsStore& store, std::string_view key, bool def);
void setFlag(PrefsStore& store, std::string_view key, bool value);
int64_t getLong(const PrefsStore& store, std::string_view key);  // absent: 0
void setLong(PrefsStore& store, std::string_view key, int64_t value);

}  // namespace saved
}  // namespace lm
