/*
 * Turns the sound engine's music and effects sets into table rows in two steps. ReadChannels
 * stores the channel numbers of both sets, and BuildTable later makes one row for each stored
 * number, so the rows follow the channels of the last ReadChannels. Each step looks the sets up
 * afresh; if a set is gone by then, its rows keep only their kind and channel, with the other read
 * fields at their defaults.
 */
#include "devtools/monitors/sound/sound_engine.h"

#include "services/kiwi_sound_engine.h"

namespace dpsound {

namespace {

kiwi::CSactSound* MusicSet()
{
    kiwi::CKiwiSoundEngine* engine = GetKiwiSoundEngine();
    return engine ? engine->GetMusic() : nullptr;
}

kiwi::CSactSound* EffectSet()
{
    kiwi::CKiwiSoundEngine* engine = GetKiwiSoundEngine();
    return engine ? engine->GetEffects() : nullptr;
}

// Each accessor takes the set's lock for itself, so the row is a snapshot
// taken field by field while the sound plays on.
CSoundData ReadRow(kiwi::CSactSound* set, CSoundData::Kind kind, std::int32_t channel)
{
    CSoundData row;
    row.kind = kind;
    row.channel = channel;
    if (set) {
        row.soundNumber = set->GetSoundNumber(channel);
        row.playing = set->IsPlaying(channel);
        row.volume = set->GetVolume(channel);
        row.position = set->GetPosition(channel);
        row.length = set->GetLength(channel);
    }
    return row;
}

} // namespace

bool CSoundEngine::ReadChannels()
{
    music_.clear();
    effects_.clear();
    if (kiwi::CSactSound* set = MusicSet())
        set->GetChannelNumbers(music_);
    if (kiwi::CSactSound* set = EffectSet())
        set->GetChannelNumbers(effects_);
    return true;
}

void CSoundEngine::BuildTable(std::vector<CSoundData>& music, std::vector<CSoundData>& effects) const
{
    music.clear();
    effects.clear();
    kiwi::CSactSound* musicSet = MusicSet();
    for (std::int32_t channel : music_) {
        CSoundData row = ReadRow(musicSet, CSoundData::kMusic, channel);
        // The group must be set before BuildGroupChain, which starts its walk there.
        row.group = 1;
        row.BuildGroupChain();
        music.push_back(std::move(row));
    }
    kiwi::CSactSound* effectSet = EffectSet();
    for (std::int32_t channel : effects_) {
        CSoundData row = ReadRow(effectSet, CSoundData::kEffect, channel);
        // Looked up by sound number, so the row has to be read first.
        row.group = GetEffectSoundGroup(row.soundNumber);
        row.BuildGroupChain();
        effects.push_back(std::move(row));
    }
}

} // namespace dpsound
