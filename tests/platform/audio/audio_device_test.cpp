#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/audio_device.h"

namespace {

using platform::audio::CAudioDevice;
using platform::audio::PcmFormat;

// A null device on a clock the test moves.
struct NullDevice {
    std::uint64_t now = 0;
    std::unique_ptr<CAudioDevice> device = CAudioDevice::OpenNull([this] { return now; });
};

std::vector<unsigned char> Constant16(int frames, int channels, std::int16_t value)
{
    std::vector<unsigned char> bytes(std::size_t(frames * channels * 2));
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        bytes[i + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
    }
    return bytes;
}

TEST(AudioDevice, RefusesUnplayableFormats)
{
    NullDevice null;
    for (const PcmFormat format :
         {PcmFormat{3, 44100, 16}, PcmFormat{2, 48000, 16}, PcmFormat{2, 44100, 32}, PcmFormat{0, 22050, 8}})
        EXPECT_EQ(null.device->CreateBuffer(format, 4096), nullptr);
    EXPECT_EQ(null.device->CreateBuffer({2, 44100, 16}, 3), nullptr); // less than one frame
}

TEST(AudioDevice, NullDeviceMovesCursorsByItsClockAndEndsSinglePasses)
{
    NullDevice null;
    auto buffer = null.device->CreateBuffer({2, 44100, 16}, 44100 * 4); // one second
    auto slow = null.device->CreateBuffer({1, 22050, 8}, 22050);        // one second at half the rate
    int stops = 0;
    buffer->SetStopNotification([&] { ++stops; });
    ASSERT_TRUE(buffer->Play(false));
    ASSERT_TRUE(slow->Play(true));
    null.now = 250;
    EXPECT_EQ(buffer->GetCurrentPosition(), 11025u * 4);
    EXPECT_EQ(slow->GetCurrentPosition(), 5512u);
    null.now = 1000;
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    // A looping buffer wraps around.
    null.now = 1500;
    EXPECT_TRUE(slow->IsPlaying());
    EXPECT_EQ(slow->GetCurrentPosition(), 11025u);
    // Stop notifies once; stopping a stopped buffer does not.
    slow->SetStopNotification([&] { ++stops; });
    slow->Stop();
    slow->Stop();
    EXPECT_EQ(stops, 2);
    // A clock that jumps a day ahead costs no mixing and keeps looping cursors in range.
    slow->Play(true);
    null.now += 86400000ull;
    EXPECT_EQ(slow->GetCurrentPosition(), 11025u);
}

TEST(AudioDevice, MixesVolumesFormatsAndClips)
{
    NullDevice null;
    auto loud = null.device->CreateBuffer({2, 44100, 16}, 400);
    auto mono8 = null.device->CreateBuffer({1, 22050, 8}, 100);
    ASSERT_TRUE(loud->Write(0, Constant16(100, 2, 20000).data(), 400));
    std::vector<unsigned char> eight(100, 0xC0); // +64 of 128
    ASSERT_TRUE(mono8->Write(0, eight.data(), 100));
    EXPECT_FALSE(loud->SetVolume(1));
    EXPECT_FALSE(loud->SetVolume(-10001));

    const struct {
        int loudVolume;
        bool mono8Plays;
        std::int16_t expected;
    } cases[] = {
        {0, false, 20000},     {-602, false, 10000}, // half
        {-10000, false, 0},                          // silent
        {0, true, 32767},                            // 20000 + 16384 clips
        {-10000, true, 16384},                       // the 8-bit sample alone, on both channels
    };
    for (const auto& c : cases) {
        loud->SetCurrentPosition(0);
        mono8->SetCurrentPosition(0);
        loud->SetVolume(c.loudVolume);
        loud->Play(true);
        if (c.mono8Plays)
            mono8->Play(true);
        else
            mono8->Stop();
        std::vector<std::int16_t> out(64 * 2);
        null.device->Mix(out.data(), 64);
        EXPECT_NEAR(out[0], c.expected, 2) << c.loudVolume;
        EXPECT_NEAR(out[127], c.expected, 2) << c.loudVolume;
    }
}

TEST(AudioDevice, WritesWrapAndPositionsStayInside)
{
    NullDevice null;
    auto buffer = null.device->CreateBuffer({2, 44100, 16}, 16);
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(buffer->Write(12, bytes, 8)); // 4 at the end, 4 at the start
    EXPECT_FALSE(buffer->Write(16, bytes, 1));
    EXPECT_FALSE(buffer->Write(0, bytes, 17));
    EXPECT_TRUE(buffer->SetCurrentPosition(6)); // rounded down to a frame
    EXPECT_EQ(buffer->GetCurrentPosition(), 4u);
    EXPECT_FALSE(buffer->SetCurrentPosition(16));
    // The wrapped bytes play: frame 3 then frame 0.
    buffer->SetCurrentPosition(12);
    buffer->Play(true);
    std::int16_t out[4];
    null.device->Mix(out, 2);
    EXPECT_EQ(out[0], std::int16_t(0x0201));
    EXPECT_EQ(out[2], std::int16_t(0x0605));
}

} // namespace
