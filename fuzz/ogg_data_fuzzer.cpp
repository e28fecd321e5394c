// Reads arbitrary bytes as an Ogg Vorbis sound: open, decode a bounded
// amount, seek to the middle and decode again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/sound/sound_data_ogg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* ogg = new decodeogg::CSoundDataOgg;
    if (ogg->OpenMemory(data, static_cast<int>(size))) {
        kiwi::CWaveFormat format;
        ogg->GetFormat(&format);
        std::vector<unsigned char> piece(8192);
        int read = 0;
        for (int i = 0; i < 16 && ogg->Read(piece.data(), static_cast<int>(piece.size()), &read); ++i) {}
        if (ogg->SeekBytes(ogg->GetDataSize() / 2))
            ogg->Read(piece.data(), static_cast<int>(piece.size()), &read);
    }
    ogg->Release();
    return 0;
}
