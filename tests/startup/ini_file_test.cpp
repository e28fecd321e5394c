/*
 * Exercises the start-up settings parser startup::CIniFile with small files written to a fresh
 * temporary folder. A test writes its input through the native path, loads it through the
 * backslash form of the same path, then checks the getters and the messages captured from standard
 * error. The fixture holds one settings object for tests that load once. Tests that run a table of
 * cases build a new object for each case, so that values from one case cannot satisfy the next.
 */
#include "startup/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using testing::HasSubstr;

class IniFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/tobin-ini-XXXXXX";
        // A fatal failure in SetUp keeps the test body from running, so no test writes to an unset
        // folder.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        // Game form of the folder: '\' separators.
        game_ = native_;
        for (char& c : game_)
            if (c == '/')
                c = '\\';
        game_ += '\\';
    }
    void TearDown() override { std::filesystem::remove_all(native_); }

    // The name is in native form, so subfolders are written with '/', and missing parent folders
    // are created first.
    void Write(const std::string& name, const std::string& content)
    {
        const auto path = std::filesystem::path(native_) / name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps Shift-JIS bytes and line ends exactly as given. The unnamed stream is
        // closed at the end of this statement, so the content is on disk before the test loads it.
        std::ofstream(path, std::ios::binary) << content;
    }

    // Loads a file of the temporary folder; messages land in messages_ (UTF-8).
    bool Load(const std::string& name)
    {
        // GoogleTest allows only one stderr capture at a time, so each start needs its matching
        // GetCapturedStderr before the next one.
        testing::internal::CaptureStderr();
        const bool ok = ini_.load(game_ + name);
        messages_ = testing::internal::GetCapturedStderr();
        return ok;
    }

    // Counts matches in the messages of the last Load; the search resumes one byte after each
    // match.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (auto at = messages_.find(text); at != std::string::npos; at = messages_.find(text, at + 1))
            ++n;
        return n;
    }

    std::string native_, game_, messages_;
    startup::CIniFile ini_;
};

TEST_F(IniFileTest, DefaultsBeforeAnyFile)
{
    EXPECT_EQ(ini_.GetIniFileVersion(), 1);
    EXPECT_EQ(ini_.GetViewWidth(), 800);
    EXPECT_EQ(ini_.GetViewHeight(), 600);
    EXPECT_STREQ(ini_.GetGameName(), "");
    EXPECT_STREQ(ini_.GetRegName(), "");
    EXPECT_STREQ(ini_.GetCodeName(), "code.jab");
    EXPECT_EQ(ini_.GetBootName(), "Kelp0Mutex");
    EXPECT_STREQ(ini_.GetDLL(), "DLL");
    EXPECT_STREQ(ini_.GetSaveFolder(), "SaveData");
    EXPECT_FALSE(ini_.GetUseJoypad());
    EXPECT_EQ(ini_.GetDefaultVolumeRate(), 100);
    // With an empty list index 0 is already past the end, and the getter answers with a null
    // pointer.
    EXPECT_EQ(ini_.GetLoadDLL(0), nullptr);
    EXPECT_TRUE(ini_.GetVolumeList().empty());
}

TEST_F(IniFileTest, ReadsEveryKeyWithCommentsAfterValues)
{
    // A quoted Shift-JIS name whose second byte is 0x22 stays inside the string.
    const std::string gameName = "\x83\x65\x81\x22\x83\x67";
    // The text mixes both comment styles, quoted and bare values, and several keys on one line,
    // since a key needs no line of its own. ViewHeight and LoadDLL both appear twice to show the
    // difference: a plain value is replaced, while lists are joined in order to a.dll, b, c.dll.
    Write("TobinStart.ini",
          "IniFileVersion = 3 // version\n"
          "ViewWidth = 1024 ; width\n"
          "ViewHeight = 768\n"
          "GameName = \"" +
              gameName +
              "\"\n"
              "RegName = Reg1\n"
              "CodeName = \"game.jab\"\n"
              "BootName = Boot\n"
              "DLL = Plugins\n"
              "MainVM = x UseCD = 1 MsgSkipName = \"m\" ShowSoundSettingMenu = true MainSurfaceBpp = 32\n"
              "LoadDLL = { \"a.dll\", b }\n"
              "LoadDLL = { \"c.dll\" }\n"
              "SaveFolder = \"Save Here\"\n"
              "UseJoypad = true\n"
              "DefaultVolumeRate = 80\n"
              "ViewHeight = 720\n");
    ASSERT_TRUE(Load("TobinStart.ini")) << messages_;
    // MainVM, UseCD and the other keys on that line have no getter checked here; the empty output
    // shows that they are accepted without an unknown-key message.
    EXPECT_EQ(messages_, "");
    EXPECT_EQ(ini_.GetIniFileVersion(), 3);
    EXPECT_EQ(ini_.GetViewWidth(), 1024);
    EXPECT_EQ(ini_.GetViewHeight(), 720); // the later value wins
    EXPECT_EQ(ini_.GetGameName(), gameName);
    EXPECT_STREQ(ini_.GetRegName(), "Reg1");
    EXPECT_STREQ(ini_.GetCodeName(), "game.jab");
    EXPECT_EQ(ini_.GetBootName(), "Boot");
    EXPECT_STREQ(ini_.GetDLL(), "Plugins");
    EXPECT_STREQ(ini_.GetSaveFolder(), "Save Here");
    EXPECT_TRUE(ini_.GetUseJoypad());
    EXPECT_EQ(ini_.GetDefaultVolumeRate(), 80);
    EXPECT_EQ(ini_.GetLoadDLLList(), (std::vector<std::string>{"a.dll", "b", "c.dll"}));
    EXPECT_STREQ(ini_.GetLoadDLL(2), "c.dll");
    // Three names are loaded, so 3 is the first index past the end. Negative indexes give null as
    // well.
    EXPECT_EQ(ini_.GetLoadDLL(3), nullptr);
    EXPECT_EQ(ini_.GetLoadDLL(-1), nullptr);
}

TEST_F(IniFileTest, EmptyFileIsValid)
{
    Write("TobinStart.ini", "");
    EXPECT_TRUE(Load("TobinStart.ini"));
    EXPECT_EQ(messages_, "");
}

TEST_F(IniFileTest, UseJoypadOnlyForExactTrue)
{
    // The quoted form counts as true because the scanner drops the quotes before the value is
    // compared. The comparison is case-sensitive, so "True" gives false.
    const std::pair<std::string, bool> cases[] = {
        {"true", true}, {"\"true\"", true}, {"True", false}, {"1", false}, {"yes", false}};
    for (const auto& [value, expected] : cases) {
        // The setting is first turned on. As false is also the default, a false result would
        // otherwise not show that the second value was stored.
        Write("j.ini", "UseJoypad = true UseJoypad = " + value);
        startup::CIniFile ini;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(ini.load(game_ + "j.ini"));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ini.GetUseJoypad(), expected) << value;
    }
}

TEST_F(IniFileTest, VolumeValancerGrowsAndFills)
{
    // Index 3 comes first and grows the list to four entries, the gaps holding an empty name and
    // -1. Index 1 then becomes BGM with 70, and the last line replaces it with Music; having no
    // number, it puts the value back to -1 instead of keeping 70. The negative index is parsed but
    // adds no entry and does not fail the load.
    Write("TobinStart.ini",
          "VolumeValancer[3] = \"Voice\"\n"
          "VolumeValancer[1] = BGM, 70\n"
          "VolumeValancer[-1] = Ignored, 5\n"
          "VolumeValancer[1] = Music\n");
    ASSERT_TRUE(Load("TobinStart.ini")) << messages_;
    const auto& v = ini_.GetVolumeList();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].name, "");
    EXPECT_EQ(v[0].value, -1);
    EXPECT_EQ(v[1].name, "Music");
    EXPECT_EQ(v[1].value, -1);
    EXPECT_EQ(v[2].name, "");
    EXPECT_EQ(v[3].name, "Voice");
    EXPECT_EQ(v[3].value, -1);
}

TEST_F(IniFileTest, FailuresShowOneMessageAndKeepEarlierValues)
{
    // The first three cases fail in the scanner: a lone slash, an unclosed quote and an overlong
    // token. The following ones scan well but break the grammar or give a value of the wrong kind,
    // among them a volume index too large to accept. The last lacks a comma between list entries
    // and has its own two-line message.
    struct Case {
        std::string content;
        std::string message; // UTF-8, without the path where it names one
    } cases[] = {
        {"GameName = Kept\n/ x", " 】の解析に失敗しました"},
        {"GameName = Kept\n\"open", " 】の解析に失敗しました"},
        {"GameName = Kept\n" + std::string(16384, 'k'), " 】の解析に失敗しました"},
        {"GameName = Kept\nRegName \"x\"", " 】解析エラー"},
        {"GameName = Kept\nViewWidth = abc", " 】解析エラー"},
        {"GameName = Kept\nMainSurfaceBpp = x", " 】解析エラー"},
        {"GameName = Kept\nRegName =", " 】解析エラー"},
        {"GameName = Kept\nLoadDLL { a }", " 】解析エラー"},
        {"GameName = Kept\nLoadDLL = a", " 】解析エラー"},
        {"GameName = Kept\nVolumeValancer[1] = bgm,", " 】解析エラー"},
        {"GameName = Kept\nVolumeValancer 1 = bgm", " 】解析エラー"},
        {"GameName = Kept\nVolumeValancer[99999999] = bgm", " 】解析エラー"},
        {"GameName = Kept\nLoadDLL = { \"a.dll\" \"b.dll\" }", " 】\n【 b.dll 】の後に【 , 】がありません"},
    };
    for (const auto& c : cases) {
        Write("TobinStart.ini", c.content);
        startup::CIniFile ini;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ini.load(game_ + "TobinStart.ini")) << c.content;
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_THAT(out, HasSubstr(game_ + "TobinStart.ini" + c.message)) << c.content.substr(0, 60);
        // Each message ends in one line break. The missing-comma text contains another of its own,
        // so its output has two, and 2 - 1 leaves the expected 1; a second message would raise the
        // result.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - std::count(c.message.begin(), c.message.end(), '\n'), 1)
            << out;
        // Parsing stores values as it goes and does not roll back, so the name set before the
        // error is still there.
        EXPECT_STREQ(ini.GetGameName(), "Kept");
    }
}

TEST_F(IniFileTest, MissingFileAndMissingCommaNameTheirTexts)
{
    EXPECT_FALSE(Load("absent.ini"));
    EXPECT_THAT(messages_, HasSubstr("【 " + game_ + "absent.ini 】の読み込みに失敗しました"));

    Write("TobinStart.ini", "LoadDLL = { \"a.dll\" \"b.dll\" }");
    EXPECT_FALSE(Load("TobinStart.ini"));
    EXPECT_THAT(messages_,
                HasSubstr("ＩＮＩファイル【 " + game_ + "TobinStart.ini 】\n【 b.dll 】の後に【 , 】がありません"));
    // The entry before the missing comma had already been added when the error was found.
    EXPECT_EQ(ini_.GetLoadDLLList(), std::vector<std::string>{"a.dll"});
}

TEST_F(IniFileTest, UnknownKeyIsReportedForEachTokenAndParsingGoesOn)
{
    // After an unknown key the parser does not skip to the next line. It takes up the next token
    // as if it were a key, so "Colour = 5" gives three messages, and GameName is then read
    // normally. The load still succeeds.
    Write("TobinStart.ini", "Colour = 5\nGameName = After");
    ASSERT_TRUE(Load("TobinStart.ini"));
    for (const char* token : {"Colour", "=", "5"})
        EXPECT_EQ(Count(std::string("ＩＮＩファイルに解析不能な記号【 ") + token + " 】が見つかりました"), 1) << token;
    EXPECT_EQ(Count("解析不能"), 3);
    EXPECT_STREQ(ini_.GetGameName(), "After");
}

TEST_F(IniFileTest, IncludesLoadBesideTheFileIntoTheSameSettings)
{
    // Entries ending in .inc or .inn, in either case, are read as settings files instead of being
    // listed as libraries. A missing .inn is passed over silently, which none.inn shows, while a
    // missing .inc is an error.
    Write("TobinStart.ini",
          "LoadDLL = { \"first.dll\", \"keys.inc\", \"sub\\UPPER.INC\", \"none.inn\", \"here.inn\" }\n"
          "RegName = Main\n");
    Write("keys.inc", "GameName = Included LoadDLL = { \"inner.dll\" }");
    Write("sub/UPPER.INC", "CodeName = \"upper.jab\"");
    Write("here.inn", "BootName = FromInn");
    ASSERT_TRUE(Load("TobinStart.ini")) << messages_;
    EXPECT_EQ(messages_, "");
    // inner.dll comes from keys.inc and joins the same list at the point of the include. The names
    // of the included files do not appear.
    EXPECT_EQ(ini_.GetLoadDLLList(), (std::vector<std::string>{"first.dll", "inner.dll"}));
    EXPECT_STREQ(ini_.GetGameName(), "Included");
    EXPECT_STREQ(ini_.GetCodeName(), "upper.jab");
    EXPECT_EQ(ini_.GetBootName(), "FromInn");
    EXPECT_STREQ(ini_.GetRegName(), "Main");
}

TEST_F(IniFileTest, FailingIncludeFailsTheOuterFileWithTheInnerMessageOnly)
{
    // GameName stands after the failing include and must stay empty, which shows that the outer
    // file is not read any further.
    Write("TobinStart.ini", "LoadDLL = { \"missing.inc\" } GameName = Never");
    EXPECT_FALSE(Load("TobinStart.ini"));
    // The whole output is compared, so an additional message from the outer file would fail the
    // test.
    EXPECT_EQ(messages_, "【 " + game_ + "missing.inc 】の読み込みに失敗しました\n");
    EXPECT_STREQ(ini_.GetGameName(), "");

    Write("TobinStart.ini", "LoadDLL = { \"bad.inc\" }");
    Write("bad.inc", "ViewWidth = x");
    EXPECT_FALSE(Load("TobinStart.ini"));
    EXPECT_EQ(messages_, "【 " + game_ + "bad.inc 】解析エラー\n");
}

TEST_F(IniFileTest, IncludeCyclesEndWithAMessage)
{
    // Directly, through other files, and through a different spelling of the same path.
    Write("self.inc", "LoadDLL = { \"self.inc\" }");
    Write("a.inc", "LoadDLL = { \"b.inc\" }");
    // b.inc leads back to a.inc by a path with different case and a detour through sub. The check
    // therefore has to compare normalised paths without regard to case, while the message quotes
    // the path as it was spelled.
    Write("b.inc", "LoadDLL = { \"sub\\..\\A.INC\" }");
    std::filesystem::create_directories(native_ + "/sub");
    const std::pair<std::string, std::string> cases[] = {
        {"self.inc", game_ + "self.inc"},
        {"a.inc", game_ + "sub\\..\\A.INC"},
    };
    // The loop through a.inc is noticed only on the second visit, so the file named is the one
    // b.inc asked for.
    for (const auto& [start, named] : cases) {
        startup::CIniFile ini;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ini.load(game_ + start));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ＩＮＩファイル【 " + named + " 】は循環してインクルードされています\n");
    }
}

TEST_F(IniFileTest, DeepIncludeChainIsBounded)
{
    // The chain runs a few files past the limit, and each file exists, the last one being empty.
    // The failure can then come only from the depth check, not from a missing file or a cycle.
    const int files = startup::CIniFile::MaxIncludeDepth + 5;
    for (int i = 0; i < files; ++i)
        Write("d" + std::to_string(i) + ".inc", "LoadDLL = { \"d" + std::to_string(i + 1) + ".inc\" }");
    Write("d" + std::to_string(files) + ".inc", "");
    EXPECT_FALSE(Load("d0.inc"));
    // Counting from d0.inc as depth 0, the file refused is the one numbered MaxIncludeDepth.
    EXPECT_EQ(messages_,
              "ＩＮＩファイル【 " + game_ + "d" + std::to_string(startup::CIniFile::MaxIncludeDepth) +
                  ".inc 】のインクルードが深すぎます\n");
}

TEST_F(IniFileTest, ParsesAnInMemoryBuffer)
{
    // mem.ini is never written to disk; its path is only passed along with the bytes. The optional
    // gone.inn is absent and is skipped without a message, just as when loading from a file.
    const std::string text = "GameName = Mem LoadDLL = { \"x.dll\", \"gone.inn\" }";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ini_.parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), game_ + "mem.ini"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(ini_.GetGameName(), "Mem");
    EXPECT_STREQ(ini_.GetLoadDLL(0), "x.dll");
}

} // namespace
