/*
 * Recognises an encoded sound in memory by its first bytes and hands the caller a reader that has
 * already opened it.
 */
#include "services/sound/sound_data.h"

#include <cstring>

#include "base/component/ref_ptr.h"
#include "services/sound/sound_data_ogg.h"
#include "services/sound/sound_data_wav.h"

ISoundData* OpenSoundData(const void* data, int size, IWaveFormat* format)
{
    // Twelve bytes just hold RIFF, a four-byte size and WAVE at offset 8.
    if (!format || !data || size < 12)
        return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    RefPtr<ISoundData> sound;
    if (std::memcmp(bytes, "Ogg", 3) == 0)
        sound.Reset(static_cast<ISoundData*>(decodeogg::QueryInterface(guids::DecodeOGG)));
    else if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        sound.Reset(new kiwi::CSoundDataWav);
    if (!sound || !sound->OpenMemory(data, size) || !sound->GetFormat(format))
        return nullptr;
    return sound.Release();
}
