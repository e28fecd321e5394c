#include "services/sound/sound_data.h"

#include <cstring>

#include "services/sound/sound_data_ogg.h"
#include "services/sound/sound_data_wav.h"

ISoundData* OpenSoundData(const void* data, int size, IWaveFormat* format)
{
    if (!format || !data || size < 12)
        return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    ISoundData* sound = nullptr;
    if (std::memcmp(bytes, "Ogg", 3) == 0)
        sound = static_cast<ISoundData*>(decodeogg::QueryInterface(guids::DecodeOGG));
    else if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        sound = new kiwi::CSoundDataWav;
    if (!sound)
        return nullptr;
    if (sound->OpenMemory(data, size) && sound->GetFormat(format))
        return sound;
    sound->Release();
    return nullptr;
}
