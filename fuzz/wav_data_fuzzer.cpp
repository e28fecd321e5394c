// Reads arbitrary bytes as a WAV sound: open, read all in pieces, seek and read again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/sound/sound_data_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* wav = new kiwi::CSoundDataWav;
    if (wav->OpenMemory(data, static_cast<int>(size))) {
        kiwi::CWaveFormat format;
        wav->GetFormat(&format);
        std::vector<unsigned char> piece(1000);
        int read = 0;
        while (wav->Read(piece.data(), static_cast<int>(piece.size()), &read) && read > 0) {}
        const int half = wav->GetDataSize() / 2;
        if (wav->SeekBytes(half))
            wav->Read(piece.data(), static_cast<int>(piece.size()), &read);
    }
    wav->Release();
    return 0;
}
