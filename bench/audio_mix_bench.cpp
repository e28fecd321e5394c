// Mixing playing voices into the 44,100 Hz stereo output stream, one minute
// of audio per iteration in the SDL callback's blocks of 1024 frames. The
// voices take the shapes games use: 44,100 Hz stereo music, 22,050 Hz mono
// 16-bit and 8-bit effects, at several volumes, some looping and some
// restarted when they end. "core_%" is the share of one processor that one
// minute of that mix costs; the target is under 1 % for 32 voices.
// The baseline is a straightforward mixer: per output frame and voice, a
// bounds-checked sample fetch converted to float with the gain from the
// decibel value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"

namespace {

using platform::audio::CAudioDevice;
using platform::audio::CSoundBuffer;
using platform::audio::PcmFormat;

constexpr int kBlock = 1024;
constexpr int kMinuteFrames = CAudioDevice::kOutputRate * 60;

struct Voice {
    PcmFormat format;
    std::vector<unsigned char> pcm;
    int volume;
    bool looping;
};

// Voice i of a realistic mix: every fourth is music, the rest effects of 0.5 to 3 seconds.
Voice MakeVoice(int i)
{
    static const PcmFormat kFormats[] = {{2, 44100, 16}, {1, 22050, 16}, {1, 22050, 8}, {2, 22050, 16}};
    Voice v;
    v.format = kFormats[i % 4];
    const double seconds = i % 4 == 0 ? 4.0 : 0.5 + (i % 6) * 0.5;
    const int frames = static_cast<int>(v.format.samplesPerSec * seconds);
    v.pcm.resize(std::size_t(frames) * std::size_t(v.format.BlockAlign()));
    for (int f = 0; f < frames; ++f) {
        const double s = 0.3 * std::sin(f * (0.01 + i * 0.001));
        for (int c = 0; c < v.format.channels; ++c) {
            unsigned char* p = v.pcm.data() + std::size_t(f) * std::size_t(v.format.BlockAlign()) +
                std::size_t(c) * std::size_t(v.format.bitsPerSample / 8);
            if (v.format.bitsPerSample == 8) {
                p[0] = static_cast<unsigned char>(128 + s * 127);
            } else {
                const auto sample = static_cast<std::int16_t>(s * 32767);
                p[0] = static_cast<unsigned char>(sample & 0xFF);
                p[1] = static_cast<unsigned char>((sample >> 8) & 0xFF);
            }
        }
    }
    v.volume = -(i % 5) * 600;
    v.looping = i % 4 == 0 || i % 3 == 0;
    return v;
}

// Seconds spent per minute of audio, as a percentage: elapsed / (iterations x 60 s) x 100.
void ReportCoreShare(benchmark::State& state)
{
    state.counters["core_%"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kMinuteFrames);
}

void BM_DeviceMix(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    auto device = CAudioDevice::OpenNull([] { return std::uint64_t(0); });
    std::vector<std::unique_ptr<CSoundBuffer>> buffers;
    std::vector<bool> looping;
    for (int i = 0; i < voices; ++i) {
        const Voice v = MakeVoice(i);
        auto buffer = device->CreateBuffer(v.format, static_cast<std::uint32_t>(v.pcm.size()));
        buffer->Write(0, v.pcm.data(), static_cast<std::uint32_t>(v.pcm.size()));
        buffer->SetVolume(v.volume);
        buffer->Play(v.looping);
        buffers.push_back(std::move(buffer));
        looping.push_back(v.looping);
    }
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (int done = 0; done < kMinuteFrames; done += kBlock) {
            device->Mix(out.data(), kBlock);
            // Effects that ended are played again, as a busy scene keeps them going.
            if ((done / kBlock) % 16 == 0)
                for (std::size_t i = 0; i < buffers.size(); ++i)
                    if (!looping[i] && !buffers[i]->IsPlaying())
                        buffers[i]->Play(false);
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportCoreShare(state);
}

// The straightforward mixer over the same voices.
void BM_BaselineMix(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    std::vector<Voice> mix;
    std::vector<double> position(std::size_t(voices), 0.0);
    std::vector<bool> playing(std::size_t(voices), true);
    for (int i = 0; i < voices; ++i)
        mix.push_back(MakeVoice(i));
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (int done = 0; done < kMinuteFrames; done += kBlock) {
            for (int f = 0; f < kBlock; ++f) {
                float left = 0, right = 0;
                for (int i = 0; i < voices; ++i) {
                    Voice& v = mix[std::size_t(i)];
                    if (!playing[std::size_t(i)])
                        continue;
                    const float gain = static_cast<float>(std::pow(10.0, v.volume / 2000.0));
                    const std::size_t frames = v.pcm.size() / std::size_t(v.format.BlockAlign());
                    std::size_t frame = static_cast<std::size_t>(position[std::size_t(i)]);
                    if (frame >= frames) {
                        if (!v.looping) {
                            playing[std::size_t(i)] = false;
                            continue;
                        }
                        position[std::size_t(i)] -= double(frames);
                        frame = static_cast<std::size_t>(position[std::size_t(i)]);
                    }
                    auto sample = [&](int channel) {
                        const std::size_t at = frame * std::size_t(v.format.BlockAlign()) +
                            std::size_t(channel) * std::size_t(v.format.bitsPerSample / 8);
                        if (v.format.bitsPerSample == 8)
                            return (v.pcm.at(at) - 128) / 128.0f;
                        return static_cast<std::int16_t>(v.pcm.at(at) | v.pcm.at(at + 1) << 8) / 32768.0f;
                    };
                    const float l = sample(0);
                    const float r = v.format.channels == 2 ? sample(1) : l;
                    left += l * gain;
                    right += r * gain;
                    position[std::size_t(i)] += v.format.samplesPerSec / 44100.0;
                }
                out[std::size_t(2 * f)] = static_cast<std::int16_t>(std::clamp(left, -1.0f, 1.0f) * 32767);
                out[std::size_t(2 * f + 1)] = static_cast<std::int16_t>(std::clamp(right, -1.0f, 1.0f) * 32767);
            }
            if ((done / kBlock) % 16 == 0)
                for (int i = 0; i < voices; ++i)
                    if (!playing[std::size_t(i)]) {
                        playing[std::size_t(i)] = true;
                        position[std::size_t(i)] = 0;
                    }
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportCoreShare(state);
}

} // namespace

BENCHMARK(BM_DeviceMix)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineMix)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
