#include <gtest/gtest.h>

#include "devtools/monitors/sound/sound_data.h"
#include "devtools/monitors/sound/sound_settings.h"
#include "devtools/monitors/sound/sound_table.h"
#include "platform/text/sjis.h"
#include "services/kiwi_sound_engine.h"
#include "tests/devtools/monitors/sound/sound_inspector_fixture.h"
#include "tools/regset/registry_assign.h"

namespace {

using dpsound::CSoundData;
using dpsound::CSoundTable;
using platform::text::Sjis;
using namespace soundinspectortest;

// Groups 7 and 8 are each other's parent.
const std::vector<int> kCycleParents = {-1, 0, 0, 0, 0, 0, 0, 8, 7};

std::vector<std::string> Texts(const std::vector<const CSoundData*>& rows)
{
    std::vector<std::string> texts;
    for (const CSoundData* row : rows)
        texts.push_back(row->GetRowText());
    return texts;
}

// The rows' channel numbers, music rows first.
std::vector<int> Channels(const CSoundTable& table)
{
    std::vector<int> channels;
    for (const CSoundData* row : table.AllRows())
        channels.push_back(row->channel);
    return channels;
}

CSoundData Row(int kind, int channel, int sound, int group, bool playing, int volume, int position, int length)
{
    CSoundData row;
    row.kind = kind;
    row.channel = channel;
    row.soundNumber = sound;
    row.group = group;
    row.playing = playing;
    row.volume = volume;
    row.position = position;
    row.length = length;
    return row;
}

CSoundData Row(int group)
{
    CSoundData row;
    row.group = group;
    row.BuildGroupChain();
    return row;
}

TEST_F(SoundInspectorTest, GroupChainsWalkTheEngineParentTable)
{
    const struct {
        const char* name;
        std::vector<int> parents; // empty: the game's EX data has no volume table
        int group;
        std::vector<int> chain;
        int listedGroup;
    } cases[] = {
        {"game group under voice", kChainParents, 9, {9, 7, 3, 0, 0}, 3},
        {"built-in group", kChainParents, 2, {2, 0, 0}, 2},
        {"master without parent counts twice", kChainParents, 0, {0, 0}, 0},
        {"cycle ends at the first repeat", kCycleParents, 7, {7, 8, 0}, 7},
        {"parent -1 ends the chain", {-1, -1, -1, -1}, 3, {3, 0}, 3},
        // The EX data answers 0 for a table it lacks, so every group hangs under the master.
        {"no volume table", {}, 9, {9, 0}, 0},
        {"no volume table, master", {}, 0, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetEXSource(c.parents.empty() ? std::string("Other = 1") : ParentTable(c.parents));
        ASSERT_NE(Engine(), nullptr);
        const CSoundData row = Row(c.group);
        EXPECT_EQ(row.chain, c.chain);
        EXPECT_EQ(row.group, c.listedGroup);
        kKiwiSoundEngineComponent.release();
    }
    // Without the sound engine every parent is -1.
    EXPECT_EQ(Row(9).chain, (std::vector<int>{9, 0}));
    EXPECT_EQ(Row(0).chain, (std::vector<int>{0, 0}));
}

TEST(SoundDataTest, RowAndChainTexts)
{
    const struct {
        CSoundData row;
        const char* text;
    } cases[] = {
        {Row(CSoundData::kMusic, 3, -1, 1, true, 100, 62 * 60000 + 3456, 0),
         "BGM--->00003ch    ERROR    　　BGM音源 (01)    再生中    100     62:03.456   00:00.000 "},
        {Row(CSoundData::kEffect, 12345, 42, 9, false, 5, 999, 61000),
         "Sound->12345ch    00042    　外部定義音源(09)  停止中    005     00:00.999   01:01.000 "},
        {Row(CSoundData::kEffect, 7, 0, 0, false, 0, 0, 0),
         "Sound->00007ch    ERROR      マスター音源(00)  停止中    000     00:00.000   00:00.000 "},
        {Row(CSoundData::kEffect, 8, 1, 5, true, 50, 0, 0),
         "Sound->00008ch    00001    　背景音声音源(05)  再生中    050     00:00.000   00:00.000 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.row.GetRowText(), Sjis(c.text));
        EXPECT_EQ(c.row.GetRowText().size(), 87u);
    }

    CSoundData row;
    row.chain = {9, 7, 3, 0, 0};
    EXPECT_EQ(row.GetChainText(),
              Sjis("マスター音源(0)　×　マスター音源(0)　×　音声音源(3)　×　外部定義音源(7)　×　外部定義音源(9)"));
    row.chain = {1, 0};
    EXPECT_EQ(row.GetChainText(), Sjis("マスター音源(0)　×　BGM音源 (1)"));
    const auto lines = dpsound::VolumeLines(&row);
    EXPECT_EQ(lines, (std::vector<std::string>{Sjis("[ボリューム計算]"), " ", row.GetChainText()}));
    EXPECT_TRUE(dpsound::VolumeLines(nullptr).empty());
}

TEST_F(SoundInspectorTest, TableReadsBothSetsWithTheirGroups)
{
    CSoundTable table;
    Engine();
    EXPECT_TRUE(table.Refresh());
    EXPECT_TRUE(table.AllRows().empty());
    EXPECT_EQ(table.VerticalRange(), 1);

    LoadEffect(4, 1, false);
    LoadEffect(1, 4, true);
    LoadMusicFromMemory(2, false);
    table.Refresh();
    EXPECT_TRUE(table.Refresh());
    const auto rows = table.AllRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->GetRowText(),
              Sjis("BGM--->00002ch    ERROR    　　BGM音源 (01)    停止中    100     00:00.000   00:00.000 "));
    EXPECT_EQ(rows[0]->chain, (std::vector<int>{1, 0, 0}));
    // Sound 4 takes the effects' default group; it plays at the clock's start.
    EXPECT_EQ(rows[1]->GetRowText(),
              Sjis("Sound->00001ch    00004    　サウンド音源(02)  再生中    100     00:00.000   00:01.500 "));
    // Sound 1 is in group 9, listed under voice, its first built-in ancestor.
    EXPECT_EQ(rows[2]->soundNumber, 1);
    EXPECT_EQ(rows[2]->group, 3);
    EXPECT_EQ(rows[2]->chain, (std::vector<int>{9, 7, 3, 0, 0}));
    EXPECT_EQ(table.VerticalRange(), 4);
    EXPECT_EQ(CSoundTable::HorizontalRange(), 528);

    // Without the engine both sets are missing and the table empties.
    kKiwiSoundEngineComponent.release();
    table.Refresh();
    EXPECT_TRUE(table.Refresh());
    EXPECT_TRUE(table.AllRows().empty());
}

TEST_F(SoundInspectorTest, EngineIsReadOnEverySecondRefresh)
{
    CSoundTable table;
    LoadEffect(1, 2, false);
    std::vector<bool> read;
    for (int i = 0; i < 5; ++i) {
        read.push_back(table.Refresh());
        if (i == 0)
            LoadEffect(3, 2, false);
        if (i == 1) {
            EXPECT_EQ(Channels(table), (std::vector<int>{1})) << "read again on the second refresh";
        }
    }
    EXPECT_EQ(read, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(Channels(table), (std::vector<int>{1, 3}));
}

TEST_F(SoundInspectorTest, CaptionClicksSortEachListByItself)
{
    LoadMusicFromMemory(5, true);
    LoadMusicFromMemory(6, false);
    for (int channel : {1, 2, 3, 4})
        LoadEffect(channel, 2, channel % 2 == 1);
    CSoundTable table;
    table.Refresh();
    EXPECT_EQ(Channels(table), (std::vector<int>{5, 6, 1, 2, 3, 4}));

    const struct {
        int column;
        int key;
        std::vector<int> channels;
    } clicks[] = {
        {3, 3, {6, 5, 2, 4, 1, 3}},   // stopped first, equal keys by channel
        {3, 10, {5, 6, 3, 1, 4, 2}},  // playing first, highest channel first
        {-1, 10, {5, 6, 3, 1, 4, 2}}, // between captions: nothing
        {0, 0, {5, 6, 1, 2, 3, 4}},   // another caption while descending: ascending
        {0, 7, {6, 5, 4, 3, 2, 1}},
        {0, 0, {5, 6, 1, 2, 3, 4}}, // the current column while descending: ascending again
    };
    for (const auto& c : clicks) {
        table.ClickCaption(c.column);
        EXPECT_EQ(table.GetSortKey(), c.key) << c.column;
        EXPECT_EQ(Channels(table), c.channels) << c.column;
    }

    // The key holds over the next reads of the engine; keys past 13 leave the engine's order.
    table.ClickCaption(3);
    table.Refresh();
    table.Refresh();
    EXPECT_EQ(Channels(table), (std::vector<int>{6, 5, 2, 4, 1, 3}));
    table.SetSortKey(14);
    table.Refresh();
    table.Refresh();
    EXPECT_EQ(Channels(table), (std::vector<int>{5, 6, 1, 2, 3, 4}));
}

TEST_F(SoundInspectorTest, GroupFilterHidesRowsButNotTheirPlaceInTheScroll)
{
    LoadMusicFromMemory(1, false); // group 1
    LoadEffect(1, 1, false);       // group 9, listed under 3
    LoadEffect(2, 3, false);       // group 0
    LoadEffect(3, 4, false);       // group 2
    LoadEffect(4, 2, false);       // group 3
    CSoundTable table;
    table.Refresh();
    auto shownChannels = [&](int first, int height) {
        std::vector<std::pair<int, int>> shown;
        for (const CSoundData* row : table.ShownRows(first, height))
            shown.emplace_back(row->kind, row->channel);
        return shown;
    };
    using Shown = std::vector<std::pair<int, int>>;
    EXPECT_EQ(shownChannels(0, 1000), (Shown{{0, 1}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    // A height of 47 holds 47 / 16 + 1 = 3 lines.
    EXPECT_EQ(shownChannels(0, 47), (Shown{{0, 1}, {1, 1}, {1, 2}}));

    table.Filter()[3] = false; // voice: the group-9 row goes with the group-3 row
    EXPECT_EQ(shownChannels(0, 1000), (Shown{{0, 1}, {1, 2}, {1, 3}}));
    table.Filter()[3] = true;
    table.Filter()[6] = false; // other groups: nothing listed under them here
    EXPECT_EQ(shownChannels(0, 1000).size(), 5u);
    table.Filter()[1] = false;
    // The scroll position counts hidden rows: from row 1 on, the music row is skipped anyway.
    EXPECT_EQ(shownChannels(1, 1000), (Shown{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    EXPECT_EQ(shownChannels(2, 1000), (Shown{{1, 2}, {1, 3}, {1, 4}}));
    EXPECT_EQ(table.Lines(2, 15), Texts(table.ShownRows(2, 15)));
    EXPECT_EQ(table.Lines(2, 15).size(), 1u);

    table.Filter().fill(false);
    EXPECT_TRUE(table.Lines(0, 1000).empty());
    EXPECT_EQ(table.VerticalRange(), 6);
}

TEST(SoundSettingsTest, StoredSwitchesAndGeometry)
{
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    const std::string key = std::string("HKEY_CURRENT_USER\\") + dpsound::kRegistryKey;
    dpsound::GroupFilter all;
    all.fill(true);
    // Without the key every switch is on and the defaults stay.
    EXPECT_EQ(dpsound::LoadShows(), all);
    devkit::WindowGeometry geometry{0, 0, 400, 242};
    devkit::LoadGeometry(dpsound::kListWindowGeometry, geometry, dpsound::kRegistryKey);
    EXPECT_EQ(geometry.width, 400);

    // Only 1 means shown: 2 hides BGM, a missing value leaves the switch on.
    std::string error;
    for (const char* assignment : {"ShowsBGM=2", "ShowsSE=0", "ShowsVoice=1", "CSoundListWindowwWindowWidth=300",
                                   "CSoundListWindowWindowWidth=999", "CSoundListWindowWindowPosY=-8"})
        ASSERT_TRUE(regset::Assign(key, assignment, error)) << error;
    EXPECT_EQ(dpsound::LoadShows(), (dpsound::GroupFilter{true, false, false, true, true, true, true}));
    devkit::LoadGeometry(dpsound::kListWindowGeometry, geometry, dpsound::kRegistryKey);
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, -8);
    EXPECT_EQ(geometry.width, 300); // the stored "ww" name, not the plain one
    EXPECT_EQ(geometry.height, 242);

    // What is saved reads back.
    const dpsound::GroupFilter shows = {false, true, true, false, true, false, true};
    dpsound::SaveShows(shows);
    EXPECT_EQ(dpsound::LoadShows(), shows);
}

} // namespace
