/*
 * Builds WAV files in memory from separate chunks. FormatChunk and DataChunk make the two usual
 * ones, Build joins any list of chunks under a RIFF header, and Wav is the short way through all
 * three. Tone and Ramp only make sample bytes, so the caller must pass the same Format to Tone and
 * Wav for the header to fit the data.
 */
#include "tools/wavgen/wav_writer.h"

#include <cmath>
#include <numbers>

#include "base/bytes/byte_writer.h"

namespace wavgen {

Chunk FormatChunk(const Format& format)
{
    // Each derived field can be overridden on its own, and a given blockAlign also feeds the byte
    // rate. The defaults give 2 * 16 / 8 = 4 bytes a frame and 4 * 44100 = 176400 bytes a second.
    const int blockAlign = format.blockAlign >= 0 ? format.blockAlign : format.channels * format.bitsPerSample / 8;
    const int avg = format.avgBytesPerSec >= 0 ? format.avgBytesPerSec : blockAlign * format.samplesPerSec;
    bytes::CByteWriter writer;
    writer.WriteU16(std::uint16_t(format.formatTag))
        .WriteU16(std::uint16_t(format.channels))
        .WriteU32(std::uint32_t(format.samplesPerSec))
        .WriteU32(std::uint32_t(avg))
        .WriteU16(std::uint16_t(blockAlign))
        .WriteU16(std::uint16_t(format.bitsPerSample));
    return {"fmt ", std::move(writer.GetBuffer()), -1};
}

Chunk DataChunk(std::vector<unsigned char> pcm) { return {"data", std::move(pcm), -1}; }

std::vector<unsigned char> Build(const std::vector<Chunk>& chunks)
{
    bytes::CByteWriter body;
    body.WriteRawString("WAVE");
    for (const Chunk& chunk : chunks) {
        body.WriteRawString(chunk.tag.substr(0, 4));
        // The declared size may differ from the body, but the whole body is written all the same.
        body.WriteU32(std::uint32_t(chunk.declaredSize >= 0 ? chunk.declaredSize : std::int64_t(chunk.body.size())));
        body.WriteBytes(chunk.body.data(), chunk.body.size());
    }
    std::vector<unsigned char> inner = std::move(body.GetBuffer());
    bytes::CByteWriter file;
    // The outer size is counted from the bytes really written after it, "WAVE" included, so a
    // false declaredSize in a chunk does not change it.
    file.WriteRawString("RIFF").WriteU32(std::uint32_t(inner.size())).WriteBytes(inner.data(), inner.size());
    return std::move(file.GetBuffer());
}

std::vector<unsigned char> Wav(const Format& format, std::vector<unsigned char> pcm)
{
    return Build({FormatChunk(format), DataChunk(std::move(pcm))});
}

std::vector<unsigned char> Tone(const Format& format, int frames, double hertz, double amplitude)
{
    bytes::CByteWriter writer;
    for (int i = 0; i < frames; ++i) {
        // The phase is worked out afresh from i, so rounding errors do not build up over a long
        // tone. All channels of a frame get the same value.
        const double v = amplitude * std::sin(2 * std::numbers::pi * hertz * i / format.samplesPerSec);
        for (int c = 0; c < format.channels; ++c) {
            // 8-bit samples are centred on 128: v = 0.5 gives 191.5, rounded to 192. Any other
            // depth is written as 16 bits, where 0.5 gives 16384.
            if (format.bitsPerSample == 8)
                writer.WriteU8(std::uint8_t(std::lround(128 + v * 127)));
            else
                writer.WriteU16(std::uint16_t(std::int16_t(std::lround(v * 32767))));
        }
    }
    return std::move(writer.GetBuffer());
}

std::vector<unsigned char> Ramp(int bytes)
{
    std::vector<unsigned char> out(std::size_t(bytes > 0 ? bytes : 0));
    // Even bytes are the low half of sample i / 2 and odd bytes the high half, in little-endian
    // order. Bytes 512 and 513 are 0 and 1, which read as sample 256. The count starts over after
    // 65536 samples.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(i % 2 == 0 ? (i / 2) & 0xFF : (i / 512) & 0xFF);
    return out;
}

} // namespace wavgen
