#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes RIFF/WAVE files the run-time's sound reader reads, and the damaged
// shapes it must refuse: chunk order, extra chunks and sizes are the caller's.
namespace wavgen {

struct Format {
    int formatTag = 1;
    int channels = 2;
    int samplesPerSec = 44100;
    int bitsPerSample = 16;
    // -1: derived from the fields above.
    int avgBytesPerSec = -1;
    int blockAlign = -1;
};

// One chunk: a four-letter tag, its body and the size written (-1: the body's size).
struct Chunk {
    std::string tag;
    std::vector<unsigned char> body;
    std::int64_t declaredSize = -1;
};

Chunk FormatChunk(const Format& format);
Chunk DataChunk(std::vector<unsigned char> pcm);
// "RIFF", the size, "WAVE" and the chunks in order, with no padding byte.
std::vector<unsigned char> Build(const std::vector<Chunk>& chunks);
// A plain file: "fmt " then "data".
std::vector<unsigned char> Wav(const Format& format, std::vector<unsigned char> pcm);

// PCM of a sine tone in the format (8-bit unsigned or 16-bit signed), frames long.
std::vector<unsigned char> Tone(const Format& format, int frames, double hertz = 440.0, double amplitude = 0.5);
// PCM whose every 16-bit sample (or 8-bit byte) counts up from 0, so offsets show in the data.
std::vector<unsigned char> Ramp(int bytes);

} // namespace wavgen
