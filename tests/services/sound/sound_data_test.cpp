/*
 * Opens WAV and Ogg data from memory, through OpenSoundData and through the reader classes, and
 * checks which bytes are refused, what format and size come back, and how reading and seeking
 * behave at the ends of the data. The input is either built chunk by chunk with wavgen or made by
 * sox and oggenc in a temporary folder. Opened holds the reader a test got and gives its reference
 * back when the scope ends, also when an ASSERT leaves the test early.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/sound/sound_data.h"
#include "services/sound/sound_data_ogg.h"
#include "services/sound/sound_data_wav.h"
#include "tests/services/sound/sound_test_support.h"
#include "tools/wavgen/wav_writer.h"

namespace {

using wavgen::Chunk;

// The byte vector is only borrowed for the constructor. Several tests pass a temporary and read
// afterwards, so they count on a reader that no longer needs the caller's bytes once it is open.
struct Opened {
    // Must stay declared before data: members are initialised in this order, and the initialiser
    // of data writes through &format.
    kiwi::CWaveFormat format;
    ISoundData* data = nullptr;
    explicit Opened(const std::vector<unsigned char>& bytes)
        : data(OpenSoundData(bytes.data(), int(bytes.size()), &format))
    {}
    ~Opened()
    {
        // Null when the bytes were refused, which is the expected outcome in half of the uses.
        if (data)
            data->Release();
    }
};

std::vector<unsigned char> Pcm(int n) { return wavgen::Ramp(n); }

TEST(SoundDataWav, RefusesDamagedAndUnreadableFiles)
{
    wavgen::Format zeroRate;
    zeroRate.avgBytesPerSec = 0;
    // The body is cut or grown to 18 bytes while the rest of the file stays well formed, so the
    // length of the chunk is the sole reason for the refusal.
    Chunk fmt18 = wavgen::FormatChunk({});
    fmt18.body.resize(18);
    // The third member is the size written in the header in place of the body's real one. As a
    // signed 32-bit number 0xFFFFFFF8 is -8, and adding the 8 header bytes in 32 bits gives 0: a
    // reader that did so would stay on this chunk for ever.
    Chunk huge{"LIST", {1, 2, 3, 4}, 0xFFFFFFF8};
    Chunk beyond{"LIST", {1, 2, 3, 4}, 400};
    // One byte too many is already refused: the reader does not shorten the sound to the 1000
    // bytes that are there.
    Chunk dataOneShort = wavgen::DataChunk(Pcm(1000));
    dataOneShort.declaredSize = 1001;
    Chunk dataFarBeyond = wavgen::DataChunk(Pcm(1000));
    dataFarBeyond.declaredSize = 0xFFFFFFFF;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"no data chunk", wavgen::Build({wavgen::FormatChunk({})})},
        {"data before fmt", wavgen::Build({wavgen::DataChunk(Pcm(64)), wavgen::FormatChunk({})})},
        {"fmt of 18 bytes", wavgen::Build({fmt18, wavgen::DataChunk(Pcm(64))})},
        {"zero bytes per second", wavgen::Wav(zeroRate, Pcm(64))},
        {"chunk size near 4 GiB", wavgen::Build({wavgen::FormatChunk({}), huge, wavgen::DataChunk(Pcm(64))})},
        {"chunk beyond the file", wavgen::Build({beyond, wavgen::FormatChunk({}), wavgen::DataChunk(Pcm(64))})},
        {"data one byte beyond the file", wavgen::Build({wavgen::FormatChunk({}), dataOneShort})},
        {"data size near 4 GiB", wavgen::Build({wavgen::FormatChunk({}), dataFarBeyond})},
        {"truncated chunk header",
         [] {
             // Five bytes follow the last whole chunk: the four of the id and one of the four size
             // bytes, so the size cannot be read.
             auto b = wavgen::Build({wavgen::FormatChunk({})});
             b.insert(b.end(), {'d', 'a', 't', 'a', 1});
             return b;
         }()},
    };
    for (const auto& c : cases) {
        Opened opened(c.bytes);
        EXPECT_EQ(opened.data, nullptr) << c.name;
        // Asking the WAV reader itself shows that it is the one refusing; a null from
        // OpenSoundData alone would not tell that.
        kiwi::CSoundDataWav wav;
        EXPECT_FALSE(wav.OpenMemory(c.bytes.data(), int(c.bytes.size()))) << c.name;
        EXPECT_FALSE(wav.IsOpen()) << c.name;
    }
}

TEST(SoundDataWav, WalksChunksAndReadsByOffset)
{
    // A LIST chunk first and an odd-sized chunk before "data": no padding byte is skipped.
    const auto bytes = wavgen::Build(
        {{"LIST", {9, 9, 9, 9}}, wavgen::FormatChunk({}), {"odd ", {1, 2, 3}}, wavgen::DataChunk(Pcm(100))});
    Opened opened(bytes);
    ASSERT_NE(opened.data, nullptr);
    EXPECT_EQ(opened.format.GetChannels(), 2);
    EXPECT_EQ(opened.format.GetAvgBytesPerSec(), 176400);
    EXPECT_EQ(opened.data->GetDataSize(), 100);

    unsigned char out[64];
    int read = -1;
    // Of 100 bytes 60 are left after offset 40, so a request for 64 succeeds and reports 60. A
    // short read is no failure as long as something was left.
    ASSERT_TRUE(opened.data->SeekBytes(40));
    ASSERT_TRUE(opened.data->Read(out, 64, &read));
    EXPECT_EQ(read, 60);
    EXPECT_EQ(0, std::memcmp(out, Pcm(100).data() + 40, 60));
    EXPECT_EQ(opened.data->GetReadPosition(), 100);
    EXPECT_FALSE(opened.data->Read(out, 0, &read)); // at the end, even for 0 bytes
    // The WAV reader takes no seek to its end, offset 100 of 100, while the Ogg reader below
    // accepts its own end.
    EXPECT_FALSE(opened.data->SeekBytes(100));
    ASSERT_TRUE(opened.data->SeekBytes(0));
    EXPECT_TRUE(opened.data->Read(out, 0, &read));
    EXPECT_EQ(read, 0);
}

TEST(SoundDataWav, DataEndsAtItsOwnSizeWhenMoreFollows)
{
    // The 4 extra bytes of LIST and its header lie behind the sound. A request for 4000 must stop
    // at 1000 and not run on into them.
    Opened opened(wavgen::Build({wavgen::FormatChunk({}), wavgen::DataChunk(Pcm(1000)), {"LIST", {1, 2, 3, 4}}}));
    ASSERT_NE(opened.data, nullptr);
    EXPECT_EQ(opened.data->GetDataSize(), 1000);
    std::vector<unsigned char> out(4000);
    int read = 0;
    EXPECT_TRUE(opened.data->Read(out.data(), 4000, &read));
    EXPECT_EQ(read, 1000);
}

TEST(SoundDataWav, ReadsWhatSoxWrites)
{
    if (!soundtest::HasTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    testsupport::TempFolder folder;
    for (const char* spec : {"-r 22050 -c 1 -b 8 -e unsigned-integer", "-r 44100 -c 2 -b 16 -e signed-integer"}) {
        ASSERT_TRUE(soundtest::Run(folder, std::string("sox -n ") + spec + " tone.wav synth 0.5 sine 440"));
        Opened opened(testsupport::ReadBytes(folder.Join("tone.wav")));
        ASSERT_NE(opened.data, nullptr) << spec;
        const int rate = opened.format.GetSamplesPerSec();
        EXPECT_TRUE(opened.format.IsPlayable()) << spec;
        // Half a second of frames times the block size: 11025 * 1 bytes for the 8-bit mono file,
        // 22050 * 4 = 88200 for the 16-bit stereo one.
        EXPECT_EQ(opened.data->GetDataSize(), rate / 2 * opened.format.GetBlockAlign()) << spec;
        EXPECT_EQ(opened.format.GetAvgBytesPerSec(), rate * opened.format.GetBlockAlign()) << spec;
    }
}

// A skip in SetUp also keeps the test body from running, so the tests need no check for oggenc of
// their own.
class SoundDataOgg : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!soundtest::HasTool("oggenc"))
            GTEST_SKIP() << "oggenc is not installed";
    }
    testsupport::TempFolder folder_;
};

TEST_F(SoundDataOgg, OneSecondOfStereoDecodesToItsStatedSize)
{
    const wavgen::Format format;
    // 44100 frames of 4 bytes make the 176400 bytes expected below.
    const auto ogg = soundtest::OggFromWav(folder_, wavgen::Wav(format, wavgen::Tone(format, 44100)));
    ASSERT_FALSE(ogg.empty());
    Opened opened(ogg);
    ASSERT_NE(opened.data, nullptr);
    EXPECT_EQ(opened.data->GetDataSize(), 176400);
    EXPECT_EQ(opened.format.GetBitsPerSample(), 16);
    EXPECT_EQ(opened.format.GetBlockAlign(), 4);
    EXPECT_EQ(opened.format.GetAvgBytesPerSec(), 176400);

    std::vector<unsigned char> all(176400);
    int read = 0;
    // The request is larger than the sound; the reader clips it to 176400, just the size of the
    // vector.
    ASSERT_TRUE(opened.data->Read(all.data(), 200000, &read));
    EXPECT_EQ(read, 176400);
    EXPECT_FALSE(opened.data->Read(all.data(), 0, &read));
    // Seeking back gives the same samples again.
    ASSERT_TRUE(opened.data->SeekBytes(88200));
    std::vector<unsigned char> again(400);
    ASSERT_TRUE(opened.data->Read(again.data(), 400, &read));
    EXPECT_EQ(0, std::memcmp(again.data(), all.data() + 88200, 400));
    // The end itself is a valid position here; one byte past it and a negative offset are not.
    EXPECT_TRUE(opened.data->SeekBytes(176400));
    EXPECT_FALSE(opened.data->SeekBytes(176401));
    EXPECT_FALSE(opened.data->SeekBytes(-4));
}

TEST_F(SoundDataOgg, DamagedStreamDeliversSilenceAndReportsTheShortRead)
{
    const wavgen::Format format;
    auto ogg = soundtest::OggFromWav(folder_, wavgen::Wav(format, wavgen::Tone(format, 3 * 44100)));
    // Makes sure the file is long enough for its first third to stay whole, since the stream must
    // still open after the damage.
    ASSERT_GT(ogg.size(), 8000u);
    // Overwrite the middle pages; the last page still states the full length.
    for (std::size_t i = ogg.size() / 3; i < ogg.size() * 2 / 3; ++i)
        ogg[i] = 0x55;
    Opened opened(ogg);
    ASSERT_NE(opened.data, nullptr);
    const int size = opened.data->GetDataSize();
    // Filled with 0xAA so that zeros after the decoded part can only have been written by the
    // reader.
    std::vector<unsigned char> all(std::size_t(size), 0xAA);
    int read = 0;
    ASSERT_TRUE(opened.data->Read(all.data(), size, &read));
    EXPECT_LT(read, size);
    // The position moves on by all that was asked for, not by the smaller count that was decoded.
    EXPECT_EQ(opened.data->GetReadPosition(), size);
    for (std::size_t i = std::size_t(read); i < all.size(); ++i)
        ASSERT_EQ(all[i], 0) << i;
}

// The Ogg reader is its component's answer to the sound-data GUID: a new object each time.
TEST(DecodeOGGComponent, AnswersOnlyTheSoundDataInterface)
{
    EXPECT_STREQ(kDecodeOGGComponent.name, "DecodeOGG");
    EXPECT_EQ(kDecodeOGGComponent.library, nullptr);
    // The answer is a void pointer, so it may be cast back only to the interface it was given as.
    // Each answer carries a reference that the caller releases.
    auto* first = static_cast<ISoundData*>(decodeogg::QueryInterface(guids::DecodeOGG));
    auto* second = static_cast<ISoundData*>(decodeogg::QueryInterface(guids::DecodeOGG));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->IsOpen());
    first->Release();
    second->Release();
    EXPECT_EQ(decodeogg::QueryInterface(MakeGUID("6BC3FF54-B427-4DFE-803F-51FE20E6EE5C")), nullptr);
}

TEST_F(SoundDataOgg, RefusesBytesThatAreNoStream)
{
    // Starts with the "OggS" mark of a page, but 14 bytes are fewer than the 27 of a page header,
    // so the mark alone must not be enough.
    const std::vector<unsigned char> fake = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    Opened opened(fake);
    EXPECT_EQ(opened.data, nullptr);
    decodeogg::CSoundDataOgg ogg;
    EXPECT_FALSE(ogg.OpenMemory(nullptr, 10));
    int read = 0;
    char byte;
    // A reader that never opened anything refuses to read and to seek, even to offset 0.
    EXPECT_FALSE(ogg.Read(&byte, 1, &read));
    EXPECT_FALSE(ogg.SeekBytes(0));
}

} // namespace
