// wavgen: writes a sine-tone WAV file for fixtures and the demo game.
//   wavgen <out.wav> <milliseconds> [hertz] [channels] [rate] [bits]
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/wavgen/wav_writer.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wavgen <out.wav> <milliseconds> [hertz] [channels] [rate] [bits]\n");
        return 2;
    }
    wavgen::Format format;
    const double hertz = argc > 3 ? std::atof(argv[3]) : 440.0;
    if (argc > 4)
        format.channels = std::atoi(argv[4]);
    if (argc > 5)
        format.samplesPerSec = std::atoi(argv[5]);
    if (argc > 6)
        format.bitsPerSample = std::atoi(argv[6]);
    const int frames = int(std::atoll(argv[2]) * format.samplesPerSec / 1000);
    const auto bytes = wavgen::Wav(format, wavgen::Tone(format, frames, hertz));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
