#pragma once
// The sound inspector's tests run on the real sound engine, over a small
// game folder of their own: an effects archive of four tones whose groups its
// information table gives, and a data table, compiled by exc, that holds the
// groups' volume parents.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ex/define_data_list.h"
#include "data/ex_text/ex_compiler.h"
#include "platform/text/sjis.h"
#include "services/kiwi_sound_engine.h"
#include "tests/services/sound/sound_system.h"
#include "tools/exc/ex_binary_writer.h"
#include "tools/wavgen/wav_writer.h"
#include "tools/xxipack/xxi_writer.h"

namespace soundinspectortest {

inline std::string ToneWav(int ms)
{
    const wavgen::Format format;
    const auto bytes = wavgen::Wav(format, wavgen::Tone(format, format.samplesPerSec * ms / 1000));
    return {bytes.begin(), bytes.end()};
}

// The volume table's parent column, one row per group, as EX source text.
inline std::string ParentTable(const std::vector<int>& parents)
{
    std::string text = "Ｅ＿ＳＥボリューム計算(int 親サウンドグループ番号) {";
    for (int parent : parents)
        text += " " + std::to_string(parent) + ";";
    return text + " }";
}

// Volume parents by group: group 9 hangs under 7, 7 under 3, 3 under the
// master (0), which has none; every other group hangs under the master.
inline const std::vector<int> kChainParents = {-1, 0, 0, 0, 0, 0, 0, 3, 0, 7};

// The sound engine over that folder. Its clock stands still, so a sound once
// started is still playing when a test reads the channels.
class SoundInspectorTest : public ::testing::Test {
protected:
    SoundInspectorTest()
    {
        const std::string tone = ToneWav(300);
        system_.game.Write(
            "GameWA.qvk",
            qvktest::Archive(
                {{"00001.wav", tone}, {"00002.wav", tone}, {"00003.wav", tone}, {"00004.wav", ToneWav(1500)}}));
        xxipack::BinaryTable info;
        info.numofLink = 5;
        info.numofDWORD = 4;
        // Loop count, spare, group, volume; sound 4 names no group and takes the default, 2.
        info.cells = {1, 0, -1, 0, 1, 0, 9, 0, 1, 0, 3, 0, 1, 0, 0, 0, 1, 0, -1, 0};
        const auto stored = xxipack::EncodeBinary(info);
        system_.game.Write("GameWA.wai", std::string(stored.begin(), stored.end()));
        SetEXSource(ParentTable(kChainParents));
    }
    // The game's data table as exc compiles it from source text (UTF-8) and
    // the game's folder holds it.
    void SetEXSource(const std::string& text)
    {
        exfile::CDefineDataList list;
        exfile::CEXCompiler compiler;
        ASSERT_TRUE(compiler.CompileMemory(list, platform::text::UTF8ToCP932(text))) << text;
        std::vector<unsigned char> file;
        std::string error;
        ASSERT_TRUE(exc::WriteEXBinary(list, file, error)) << error;
        system_.game.Write("Game.ex", std::string(file.begin(), file.end()));
        ASSERT_TRUE(system_.SetEXFile(system_.game.GamePath("Game.ex")));
    }
    ~SoundInspectorTest() override { kKiwiSoundEngineComponent.release(); }

    kiwi::CKiwiSoundEngine* Engine()
    {
        if (!GetKiwiSoundEngine()) {
            EXPECT_TRUE(CreateKiwiSoundEngine(&system_.supplier));
        }
        return GetKiwiSoundEngine();
    }
    void LoadEffect(int channel, int sound, bool play)
    {
        ASSERT_TRUE(Engine()->LoadEffect(channel, sound));
        if (play) {
            ASSERT_TRUE(Engine()->PlayEffectChannel(channel));
        }
    }
    void LoadMusicFromMemory(int channel, bool play)
    {
        const std::string wav = ToneWav(800);
        ASSERT_TRUE(Engine()->GetMusic()->LoadFromMemory(channel, wav.data(), int(wav.size())));
        if (play) {
            ASSERT_TRUE(Engine()->MusicPlay(channel));
        }
    }

    soundtest::SoundSystem system_;
};

} // namespace soundinspectortest
