#pragma once
// The names of the sound sources that started playing, in order, so the driver's dump and tests
// can tell what sounded. The audio system provides this, windowed or headless alike.
#include <string>
#include <vector>

namespace lm {

class SoundJournal {
public:
    virtual ~SoundJournal() = default;
    // Moves the names recorded since the last call into `out` (appending).
    virtual void takePlayed(std::vector<std::string>& out) = 0;
};

}  // namespace lm
