#include "devtools/monitors/sound/sound_data.h"

#include <algorithm>

#include "base/fileimage/text_utils.h"
#include "platform/text/sjis.h"
#include "services/kiwi_sound_engine.h"

namespace dpsound {

namespace {

using platform::text::Sjis;

// The built-in groups 0 to 5, then every group the game defines; a negative
// group (a bad information-table row) is named as one the game defines.
int NameIndex(int group) { return group >= 0 && group <= 5 ? group : 6; }

const char* ChainName(int group)
{
    static const char* const names[] = {
        Sjis("マスター音源(%d)"), Sjis("BGM音源 (%d)"),     Sjis("サウンド音源(%d)"), Sjis("音声音源(%d)"),
        Sjis("擬音音源(%d)"),     Sjis("背景音声音源(%d)"), Sjis("外部定義音源(%d)"),
    };
    return names[NameIndex(group)];
}

// Every list name is 24 bytes wide for a two-digit number.
const char* ListName(int group)
{
    static const char* const names[] = {
        Sjis("      マスター音源(%02d)  "), Sjis("    　　BGM音源 (%02d)    "), Sjis("    　サウンド音源(%02d)  "),
        Sjis("    　　音声音源(%02d)    "), Sjis("    　　擬音音源(%02d)    "), Sjis("    　背景音声音源(%02d)  "),
        Sjis("    　外部定義音源(%02d)  "),
    };
    return names[NameIndex(group)];
}

// Minutes are not capped at 59.
std::string TimeText(std::int32_t ms)
{
    return FormatString("  %02d:%02d.%03d ", ms / 60000, ms / 1000 % 60, ms % 1000);
}

} // namespace

void CSoundData::BuildGroupChain()
{
    chain.clear();
    int cur = group;
    for (;;) {
        const int parent = GetParentSoundGroup(cur);
        // A group met before ends the walk: parent tables may form cycles.
        if (std::find(chain.begin(), chain.end(), cur) != chain.end()) {
            chain.push_back(0);
            return;
        }
        if (cur == 0) {
            // A master group without a parent counts twice, as in the engine's volume.
            if (parent == -1)
                chain.push_back(0);
            chain.push_back(0);
            return;
        }
        if (parent == -1) {
            chain.push_back(cur);
            chain.push_back(0);
            return;
        }
        chain.push_back(cur);
        if (group > 5 && parent <= 5)
            group = parent;
        cur = parent;
    }
}

std::string CSoundData::GetChainText() const
{
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!text.empty())
            text += Sjis("　×　");
        text += FormatString(ChainName(*it), *it);
    }
    return text;
}

std::string CSoundData::GetRowText() const
{
    std::string text = FormatString(kind == kMusic ? "BGM--->%05dch" : "Sound->%05dch", channel);
    text += soundNumber < 1 ? std::string("    ERROR") : FormatString("    %05d", soundNumber);
    text += FormatString(ListName(group), group);
    text += playing ? Sjis("再生中") : Sjis("停止中");
    text += FormatString("    %03d   ", volume);
    text += TimeText(position);
    text += TimeText(length);
    return text;
}

} // namespace dpsound
