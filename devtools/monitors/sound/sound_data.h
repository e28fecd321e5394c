#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dpsound {

// One row of the sound inspector's channel table: a snapshot of one channel
// of the music or the effects set, with the groups whose volumes make up its
// effective volume.
class CSoundData {
public:
    enum Kind : std::int32_t { kMusic = 0, kEffect = 1 };

    virtual ~CSoundData() = default;

    // Walks the parent groups from the row's own group up to the master group
    // (as the sound engine does for a channel's volume). A row in a group the
    // game defines (above 5) takes the first built-in group among its
    // ancestors as its group.
    void BuildGroupChain();
    // The chain's names from the master group down, joined by "　×　".
    std::string GetChainText() const;
    // The row as one line of the list: seven columns, no separators.
    std::string GetRowText() const;

    std::int32_t kind = kMusic;
    std::int32_t channel = 0;
    std::int32_t soundNumber = 0; // -1: loaded from memory; 0: no set or no channel
    std::int32_t group = 0;
    std::vector<std::int32_t> chain;
    bool playing = false;
    std::int32_t volume = 0;   // 0 to 100
    std::int32_t position = 0; // milliseconds
    std::int32_t length = 0;   // milliseconds
};

} // namespace dpsound
