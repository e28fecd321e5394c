/*
 * Checks how a sound volume manager limits, stores, saves and reloads the volume and mute state of
 * its groups. The file tests share a fixture that gives the manager a temporary folder through
 * fake path and ini services and captures the message boxes it shows. Expected bytes come from the
 * settings writer rather than from the manager itself. The later tests need no services and use
 * only the setters, getters and listeners in memory.
 */
#include <gtest/gtest.h>

#include "tests/support/message_capture.h"

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/native_path.h"
#include "platform/ui/message_box.h"
#include "startup/sound_volume_manager.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"
#include "tools/settings_files/settings_writer.h"

namespace {

// One notification as a listener heard it; value is the volume, or 0 or 1 when mute is set.
struct Call {
    bool mute;
    int group;
    int value;
    bool operator==(const Call&) const = default;
};

// Appends to a log shared with other listeners, so a test sees their relative order. The tag
// becomes the last digit of the group: group 2 heard by listener 1 is logged as 21.
class RecordingListener : public IChangeVolumeCallback {
public:
    RecordingListener(std::vector<Call>& log, int tag) : log_(log), tag_(tag) {}
    void SetGroupVolume(int group, int volume) override { log_.push_back({false, group * 10 + tag_, volume}); }
    void SetGroupMute(int group, bool muted) override { log_.push_back({true, group * 10 + tag_, muted}); }

private:
    std::vector<Call>& log_;
    int tag_;
};

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class SoundVolumeFileTest : public ::testing::Test {
protected:
    SoundVolumeFileTest()
    {
        system_.folder = platform::fs::FromNativePath(folder_.Path()) + "\\";
        system_.iniVersion = 0;
        system_.gameName = system_.regName = system_.codeName = "";
        system_.saveFolder = "Save\\Settings";
    }
    // Each call gives a fresh manager, so state passes from one manager to another only through
    // the file.
    kelp0::CSoundVolumeManager MakeManager()
    {
        kelp0::CSoundVolumeManager manager;
        manager.SetServices(system_.Service<IKelpxPath>(guids::IKelpxPath),
                            system_.Service<IKelp0Ini2>(guids::IKelp0Ini2));
        return manager;
    }
    std::string NativeFile() const { return folder_.Join("Save/Settings/Volume.sav"); }
    void WriteFile(const std::vector<unsigned char>& bytes) const
    {
        folder_.Write("Save/Settings/Volume.sav", std::string(bytes.begin(), bytes.end()));
    }

    testsupport::TempFolder folder_;
    testsupport::FakeMainSystem system_;
    testsupport::MessageCapture capture_;
    // An alias of the captured texts, so it grows during a test. It binds to a member of capture_
    // and must stay declared after it.
    std::vector<std::string>& messages_ = capture_.texts;
};

TEST_F(SoundVolumeFileTest, SaveWritesTheGroupsAndLoadReadsThemBack)
{
    auto saved = MakeManager();
    saved.SetGroupCount(5);
    saved.SetGroupVolume(0, 10);
    saved.SetGroupVolume(3, 77);
    saved.SetGroupMute(3, true);
    saved.SetGroupVolume(5, 1); // beyond the count: kept but not written
    ASSERT_TRUE(saved.Save());

    const std::string written = testsupport::ReadWholeFile(NativeFile());
    EXPECT_EQ(written.size(), 17u);
    // Groups 1, 2 and 4 were never set and are written as 100, unmuted.
    EXPECT_EQ(Bytes(written),
              settingsfiles::MakeVolumeSav({{10, false}, {100, false}, {100, false}, {77, true}, {100, false}}));

    auto loaded = MakeManager();
    // Starts the groups at 50, so another value must come from the file. Group 5 keeps its 50
    // because the file holds only groups 0 to 4.
    loaded.InitVolumes({}, 50);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetGroupVolume(0), 10);
    EXPECT_EQ(loaded.GetGroupVolume(3), 77);
    EXPECT_TRUE(loaded.IsGroupMuted(3));
    EXPECT_EQ(loaded.GetGroupVolume(5), 50);
    EXPECT_TRUE(messages_.empty());
}

// A close saving what the start read leaves the file alone; a file changed
// on disk in between (same size, other bytes, same inode) is written again.
TEST_F(SoundVolumeFileTest, SaveRewritesAFileChangedSinceTheLoadOnly)
{
    const auto original = settingsfiles::MakeVolumeSav({{40, false}, {60, true}});
    WriteFile(original);
    // Past the clock tick of the write, so the load can tell the file by its stat.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // An unchanged inode is the sign that a save left the file alone; 0 stands for a failed stat.
    const auto inode = [&] {
        struct stat st {};
        return stat(NativeFile().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();

    auto unchanged = MakeManager();
    unchanged.SetGroupCount(2);
    ASSERT_TRUE(unchanged.Load());
    ASSERT_TRUE(unchanged.Save());
    EXPECT_EQ(inode(), first);

    auto changed = MakeManager();
    changed.SetGroupCount(2);
    ASSERT_TRUE(changed.Load());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto other = settingsfiles::MakeVolumeSav({{41, false}, {60, true}});
    ASSERT_EQ(other.size(), original.size());
    WriteFile(other);
    // The write above must have gone into the same file, otherwise a new inode alone would give
    // the change away.
    ASSERT_EQ(inode(), first);
    ASSERT_TRUE(changed.Save());
    // The manager still holds 40 and 60, so saving puts the original bytes back over the 41.
    EXPECT_EQ(Bytes(testsupport::ReadWholeFile(NativeFile())), original);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SoundVolumeFileTest, ParseOfAFileThatOverstatesItsGroupsFailsKeepingWhatWasRead)
{
    // The second argument makes the file claim four groups while it carries three. The load fails,
    // yet groups 0 to 2 keep the file's values and group 3 stays at the 60 set beforehand.
    WriteFile(settingsfiles::MakeVolumeSav({{11, true}, {22, false}, {33, true}}, 4));
    auto manager = MakeManager();
    manager.InitVolumes({}, 60);
    EXPECT_FALSE(manager.Load());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("の解析に失敗しました"), std::string::npos);
    EXPECT_NE(messages_[0].find("Volume.sav"), std::string::npos);
    EXPECT_EQ(manager.GetGroupVolume(0), 11);
    EXPECT_EQ(manager.GetGroupVolume(2), 33);
    EXPECT_TRUE(manager.IsGroupMuted(2));
    EXPECT_EQ(manager.GetGroupVolume(3), 60);
}

TEST_F(SoundVolumeFileTest, LoadLimitsVolumesAndIgnoresGroupsBeyondTheLast)
{
    // Indexes 64 to 69 have no group in the manager and do not make the load fail; 63 is the last
    // that counts.
    std::vector<settingsfiles::VolumeGroup> groups(70, {5, false});
    groups[0] = {250, false};
    groups[63] = {42, true};
    WriteFile(settingsfiles::MakeVolumeSav(groups));
    auto manager = MakeManager();
    EXPECT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetGroupVolume(0), 100);
    EXPECT_EQ(manager.GetGroupVolume(63), 42);
    EXPECT_TRUE(manager.IsGroupMuted(63));
}

// Tells the outcomes of Load apart: a missing file succeeds silently, an empty one is a read
// failure, a single byte is a parse failure, and missing services fail without a message. Messages
// pile up across the steps, so the second one is found at index 1.
TEST_F(SoundVolumeFileTest, MissingEmptyAndShortFilesAndMissingServices)
{
    auto manager = MakeManager();
    EXPECT_TRUE(manager.Load()); // no file yet
    EXPECT_TRUE(messages_.empty());

    WriteFile({});
    EXPECT_FALSE(manager.Load());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("の読み込みに失敗しました"), std::string::npos);

    WriteFile({0});
    EXPECT_FALSE(manager.Load());
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_[1].find("の解析に失敗しました"), std::string::npos);

    kelp0::CSoundVolumeManager noServices;
    EXPECT_FALSE(noServices.Load());
    EXPECT_FALSE(noServices.Save());
    EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(SoundVolumeFileTest, SaveFailureShowsTheSaveMessage)
{
    // A plain file where the settings folder should be makes the folder impossible.
    folder_.Write("Save", "not a folder");
    auto manager = MakeManager();
    EXPECT_FALSE(manager.Save());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("の保存に失敗しました"), std::string::npos);
}

TEST(SoundVolumeManagerTest, SettersStoreLimitedValuesButHandListenersTheGivenOnes)
{
    std::vector<Call> log;
    RecordingListener first(log, 1), second(log, 2);
    kelp0::CSoundVolumeManager manager;
    manager.AddChangeVolumeCallback(&first);
    manager.AddChangeVolumeCallback(&second);

    manager.SetGroupVolume(2, 150);
    manager.SetGroupVolume(1, -5);
    manager.SetGroupMute(4, true);
    manager.SetGroupVolume(70, 30); // no group, but the listeners still hear it
    EXPECT_EQ(manager.GetGroupVolume(2), 100);
    EXPECT_EQ(manager.GetGroupVolume(1), 0);
    EXPECT_TRUE(manager.IsGroupMuted(4));
    // Both listeners hear each setter call in the order they were added. They get 150 and -5 as
    // passed, while the getters return 100 and 0.
    EXPECT_EQ(log,
              (std::vector<Call>{{false, 21, 150},
                                 {false, 22, 150},
                                 {false, 11, -5},
                                 {false, 12, -5},
                                 {true, 41, 1},
                                 {true, 42, 1},
                                 {false, 701, 30},
                                 {false, 702, 30}}));

    log.clear();
    manager.ForgetListeners();
    manager.SetGroupVolume(0, 10);
    EXPECT_TRUE(log.empty());
}

TEST(SoundVolumeManagerTest, GroupCountAcceptsZeroToSixtyFour)
{
    const struct {
        int requested;
        int expected;
    } cases[] = {{5, 5}, {64, 64}, {65, 64}, {-1, 64}, {0, 0}};
    kelp0::CSoundVolumeManager manager;
    EXPECT_EQ(manager.GetGroupCount(), 0);
    // 65 and -1 both leave the count at 64, while 0 is a valid count of its own.
    for (const auto& c : cases) {
        manager.SetGroupCount(c.requested);
        EXPECT_EQ(manager.GetGroupCount(), c.expected) << c.requested;
    }
}

TEST(SoundVolumeManagerTest, GroupsOutsideTheRangeAnswerNothing)
{
    // An unset name within the range is an empty string, but a group outside 0 to 63 gives a null
    // pointer, so callers must tell the two apart.
    kelp0::CSoundVolumeManager manager;
    manager.SetGroupName(64, "x");
    manager.SetGroupName(3, "BGM");
    EXPECT_STREQ(manager.GetGroupName(3), "BGM");
    EXPECT_STREQ(manager.GetGroupName(0), "");
    for (int group : {-1, 64}) {
        EXPECT_EQ(manager.GetGroupName(group), nullptr);
        EXPECT_EQ(manager.GetGroupVolume(group), 0);
        EXPECT_EQ(manager.GetGroupDefaultVolume(group), 0);
        EXPECT_FALSE(manager.IsGroupMuted(group));
    }
}

TEST(SoundVolumeManagerTest, InitVolumesTakesEntriesAndTheDefaultRate)
{
    kelp0::CSoundVolumeManager manager;
    // An entry of -1 takes the given rate, so group 0 gets 80 as volume and as default. The 150 is
    // limited to 100 as a volume but stays 150 as a default. Groups without an entry start at 80
    // with a default of 100.
    manager.InitVolumes({{"BGM", -1}, {"SE", 30}, {"VOICE", 150}}, 80);
    const struct {
        int group, volume, defaultVolume;
    } expected[] = {{0, 80, 80}, {1, 30, 30}, {2, 100, 150}, {3, 80, 100}, {63, 80, 100}};
    for (const auto& e : expected) {
        EXPECT_EQ(manager.GetGroupVolume(e.group), e.volume) << e.group;
        EXPECT_EQ(manager.GetGroupDefaultVolume(e.group), e.defaultVolume) << e.group;
    }

    manager.InitVolumes({}, 120);
    EXPECT_EQ(manager.GetGroupVolume(10), 100);
}

} // namespace
