/*
 * Checks a small text format that changes mesh settings. CPRPData::Parse turns the text into named
 * definitions with typed values, and ApplyPRPProperties parses a text and then works through the
 * definitions in order, writing into the meshes selected at that point. The captured message boxes
 * separate failures that report something from those that stop silently. Parsing has to succeed
 * for the whole text before anything is applied, whereas a failure while applying keeps the
 * changes made before it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/prp_data.h"
#include "engine3d/model/prp_mesh_settings.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

// Messages show at once, one box each, as on the main thread outside a build.
class PRPTest : public testing::Test {
protected:
    // Messages add up over a test, so one that provokes several failures clears texts between
    // them.
    testsupport::SealErrorCapture boxes;
};

// name=[values] per definition, one value as i<int>, r<real>, id:<identifier> or s"<string>".
std::string Describe(const CPRPData& data)
{
    std::string out;
    for (const CPRPDefine& define : data.definitions) {
        out += define.name + "=[";
        for (std::size_t i = 0; i < define.values.size(); ++i) {
            const CPRPValue& value = define.values[i];
            // Stays empty for identifiers and strings, whose text is taken from the value itself.
            // For numbers the leading letter matters, since %g prints 1.0 as "1" and just "r1"
            // against "i1" shows the type.
            char number[64] = {};
            switch (value.type) {
            case CPRPValue::kInteger: std::snprintf(number, sizeof number, "i%d", value.integer); break;
            case CPRPValue::kReal: std::snprintf(number, sizeof number, "r%g", value.real); break;
            }
            out += i ? " " : "";
            out += value.type == CPRPValue::kIdentifier ? "id:" + value.identifier
                : value.type == CPRPValue::kString      ? "s\"" + value.string + "\""
                                                        : std::string(number);
        }
        // The space follows the last definition as well, which is why the expected strings end in
        // one.
        out += "] ";
    }
    return out;
}

// Follows the more specific message when the value of a definition fails, so those cases expect
// two messages and the failures around a name expect one.
const char* const kDefineFailed = "PRP定義データ取得に失敗しました";

// Definitions need nothing but white space between them, and both "//" and ";" start a comment. A
// bracketed single value gives the same result as a bare one, so (20) and 20 cannot be told apart
// afterwards.
TEST_F(PRPTest, ParsesDefinitionsInTextOrder)
{
    const struct {
        const char* text;
        const char* definitions;
    } cases[] = {
        {"", ""},
        {"// only comments\n\n; and blank lines\n   \r\n", ""},
        {"SpecularPower = 20", "SpecularPower=[i20] "},
        {"SpecularPower = (20)", "SpecularPower=[i20] "},
        {"SpecularColor = (1.0, 0.5, 0.0)", "SpecularColor=[r1 r0.5 r0] "},
        {"A=x B=-3 C=\"q r\" D=(\"\",y,-0.25)", "A=[id:x] B=[i-3] C=[s\"q r\"] D=[s\"\" id:y r-0.25] "},
        {"Mesh = \"body\" ; the body\nDrawShadow = false // no shadow\n", "Mesh=[s\"body\"] DrawShadow=[id:false] "},
        {"Edge = (1, 2, 3)", "Edge=[i1 i2 i3] "},
        {"\x82\xa0=\"\x82\xa2\"", "\x82\xa0=[s\"\x82\xa2\"] "},
    };
    for (const auto& c : cases) {
        CPRPData data;
        EXPECT_TRUE(data.Parse(c.text, std::strlen(c.text))) << c.text;
        EXPECT_EQ(Describe(data), c.definitions) << c.text;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// A definition is kept once its value is complete. In "SpecularPower = 20, 30" the 20 completes
// it, and the comma is then read as the start of the next name and refused. In "abc_1" the name
// ends before the underscore, so the expected equals sign is not there. A ";" comment that runs to
// the end of the text without a line end is an error, and inside a list it swallows the rest of
// the line.
TEST_F(PRPTest, ParseErrorsReportTheirMessagesAndKeepEarlierDefinitions)
{
    const struct {
        const char* text;
        std::vector<std::string> messages;
        const char* kept;
    } cases[] = {
        {"SpecularPower = 20, 30", {"PRP識別子として取り扱えない文字列が現れました\n【 , 】"}, "SpecularPower=[i20] "},
        {"123 = 4", {"PRP識別子として取り扱えない文字列が現れました\n【 123 】"}, ""},
        {"\"name\" = 4", {"PRP識別子として取り扱えない文字列が現れました\n【 name 】"}, ""},
        {"A = 1 _", {"PRP識別子の取得に失敗しました"}, "A=[i1] "},
        {"A = 1 ; no line end", {"PRP識別子の取得に失敗しました"}, "A=[i1] "},
        {"A 1", {"PRP識別子の後に【 = 】がありません"}, ""},
        {"abc_1 = 2", {"PRP識別子の後に【 = 】がありません"}, ""},
        {"A =", {"PRP値の取得に失敗しました", kDefineFailed}, ""},
        {"A = -", {"PRP値の取得に失敗しました", kDefineFailed}, ""},
        {"A = \"open", {"PRP値の取得に失敗しました", kDefineFailed}, ""},
        {"A = =", {"PRP値の取得に失敗しました", kDefineFailed}, ""},
        {"A = 1 B = (1, 2,)", {"値リスト内のPRP値の取得に失敗しました", kDefineFailed}, "A=[i1] "},
        {"A = ()", {"値リスト内のPRP値の取得に失敗しました", kDefineFailed}, ""},
        {"A = (1", {"値リスト内のPRP値の後に【 , 】がありませんでした", kDefineFailed}, ""},
        {"A = (1 2)", {"値リスト内のPRP値の後に【 , 】がありませんでした", kDefineFailed}, ""},
        {"A = (1; 2)\n", {"値リスト内のPRP値の後に【 , 】がありませんでした", kDefineFailed}, ""},
    };
    for (const auto& c : cases) {
        boxes.texts.clear();
        CPRPData data;
        EXPECT_FALSE(data.Parse(c.text, std::strlen(c.text))) << c.text;
        EXPECT_EQ(boxes.texts, c.messages) << c.text;
        EXPECT_EQ(Describe(data), c.kept) << c.text;
    }
}

TEST_F(PRPTest, ParseStartsAfreshAndReadsOnlyTheGivenLength)
{
    CPRPData data;
    ASSERT_TRUE(data.Parse("A = 1", 5));
    // The first five characters are "B = 2". The open list after them would fail the parse if it
    // were read.
    const std::string text = "B = 2 C = (";
    EXPECT_TRUE(data.Parse(text.data(), 5));
    EXPECT_EQ(Describe(data), "B=[i2] ");
    // A null text counts as empty whatever length comes with it: the call succeeds and drops the
    // definitions of the parse before.
    EXPECT_TRUE(data.Parse(nullptr, 10));
    EXPECT_TRUE(data.definitions.empty());
}

// Five meshes, each with its own settings.
class PRPApplyTest : public PRPTest {
protected:
    // The targets point straight into settings, so they are built anew for each call and settings
    // must not be resized while they are in use. Names and settings are paired by index.
    bool Apply(const std::string& text)
    {
        std::vector<PRPMeshTarget> targets;
        for (std::size_t i = 0; i < names.size(); ++i)
            targets.push_back({names[i], &settings[i]});
        return ApplyPRPProperties(text.data(), text.size(), targets);
    }

    std::vector<std::string> names = {"body", "body2", "leftarm", "rightarm", "head"};
    std::vector<CPRPMeshSettings> settings = std::vector<CPRPMeshSettings>(5);
};

// No text here selects a mesh, so all five are targets from the start. The expected result is a
// default settings object with the case's change made to it.
TEST_F(PRPApplyTest, EachKeyWritesItsSettingIntoEveryMesh)
{
    using Change = std::function<void(CPRPMeshSettings&)>;
    // Switches are true for the exact word "true"; "TRUE" and "no" both turn them off. A repeated
    // key overwrites the earlier value, so "Add" followed by "add" ends without additive blending.
    // Whole numbers are accepted where reals are stored. A colour of three values also sets the
    // fourth component to 1. The edge keys are recognised and accept values of different types,
    // but change no setting.
    const struct {
        const char* text;
        Change change;
    } cases[] = {
        {"", [](CPRPMeshSettings&) {}},
        {"// nothing\n", [](CPRPMeshSettings&) {}},
        {"DrawShadow = false", [](CPRPMeshSettings& m) { m.drawShadow = false; }},
        {"DrawShadow = TRUE", [](CPRPMeshSettings& m) { m.drawShadow = false; }},
        {"DrawShadow = false DrawShadow = true", [](CPRPMeshSettings&) {}},
        {"ZWrite = no", [](CPRPMeshSettings& m) { m.zWrite = false; }},
        {"HeightDetection = true", [](CPRPMeshSettings& m) { m.heightDetection = true; }},
        {"MeshCombinable = false", [](CPRPMeshSettings& m) { m.combinable = false; }},
        {"SkyDome = true", [](CPRPMeshSettings& m) { m.skyDome = true; }},
        {"BlendMode = Add", [](CPRPMeshSettings& m) { m.additive = 1; }},
        {"BlendMode = Add BlendMode = add", [](CPRPMeshSettings&) {}},
        {"UVScroll = (0.5, -1)",
         [](CPRPMeshSettings& m) {
             m.uvScroll[0] = 0.5f;
             m.uvScroll[1] = -1.0f;
         }},
        {"SpecularColor = (1.0, 0.5, 0.0)",
         [](CPRPMeshSettings& m) {
             m.specularColor[1] = 0.5f;
             m.specularColor[2] = 0.0f;
             m.specularColor[3] = 1.0f;
         }},
        {"SpecularPower = 20", [](CPRPMeshSettings& m) { m.specularPower = 20.0f; }},
        {"SpecularPower = (20)", [](CPRPMeshSettings& m) { m.specularPower = 20.0f; }},
        {"SpecularPower = 10 SpecularPower = 2.5", [](CPRPMeshSettings& m) { m.specularPower = 2.5f; }},
        {"ParallaxScale = 0.25", [](CPRPMeshSettings& m) { m.parallaxScale = 0.25f; }},
        {"ReliefScale = 3", [](CPRPMeshSettings& m) { m.reliefScale = 3.0f; }},
        {"Edge = (1, 2, 3) EdgeSize = x EdgeColor = \"red\"", [](CPRPMeshSettings&) {}},
    };
    for (const auto& c : cases) {
        settings.assign(5, CPRPMeshSettings());
        EXPECT_TRUE(Apply(c.text)) << c.text;
        CPRPMeshSettings want;
        c.change(want);
        for (std::size_t i = 0; i < settings.size(); ++i)
            EXPECT_TRUE(settings[i] == want) << c.text << ", mesh " << names[i];
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// A known key with a value of the wrong type or count makes the call return false without a
// message. Values are checked before they are stored: (0.5, 0.5, x) leaves the colour untouched
// although its first two numbers are good.
TEST_F(PRPApplyTest, ValuesThatDoNotFitTheirKeyStopSilently)
{
    const char* const cases[] = {
        "DrawShadow = 1",      "DrawShadow = \"true\"",      "DrawShadow = (true, true)",
        "BlendMode = \"Add\"", "SpecularColor = (0.5, 0.5)", "SpecularColor = (0.5, 0.5, x)",
        "UVScroll = 1",        "SpecularPower = x",          "ReliefScale = (1, 2)",
        "Mesh = body",         "MeshPart = (1, \"arm\")",
    };
    for (const char* bad : cases) {
        settings.assign(5, CPRPMeshSettings());
        // What came before the stop stays; what follows is not applied.
        EXPECT_FALSE(Apply(std::string("SkyDome = true\n") + bad + "\nZWrite = false")) << bad;
        CPRPMeshSettings want;
        want.skyDome = true;
        EXPECT_TRUE(settings[0] == want) << bad;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// A selection replaces the one before it and holds until the next. Mesh compares the full name,
// MeshPart looks for a piece of it, and both respect case. A name that matches nothing leaves no
// targets, so the 4 is written nowhere, while an empty name brings back all meshes. From a list
// the first name counts, so ZWrite reaches "head" but not "body".
TEST_F(PRPApplyTest, MeshAndMeshPartChooseTheTargetsOfTheKeysAfterThem)
{
    ASSERT_TRUE(Apply("SpecularPower = 1\n"
                      "Mesh = \"body\"      SpecularPower = 2\n"
                      "MeshPart = \"arm\"   SpecularPower = 3\n"
                      "Mesh = \"nothing\"   SpecularPower = 4\n"
                      "Mesh = (\"head\", \"body\") ZWrite = false\n"
                      "Mesh = \"\"          ParallaxScale = 0.5\n"
                      "MeshPart = \"ARM\"   ReliefScale = 9\n"));
    // In the order of names: body was set to 2 and both arms to 3, while body2 and head keep the 1
    // written before any selection.
    const float power[] = {2, 1, 3, 3, 1};
    for (std::size_t i = 0; i < settings.size(); ++i) {
        EXPECT_EQ(settings[i].specularPower, power[i]) << names[i];
        EXPECT_EQ(settings[i].zWrite, names[i] != "head") << names[i];
        EXPECT_EQ(settings[i].parallaxScale, 0.5f) << names[i];
        EXPECT_EQ(settings[i].reliefScale, 0.1f) << names[i];
    }

    // The last argument chooses between full and partial matching. "bod" finds "body" just in the
    // partial form, and an empty name selects everything even when full names are asked for.
    const std::vector<PRPMeshTarget> targets = {{"body", &settings[0]}, {"leftarm", &settings[2]}};
    EXPECT_EQ(SelectPRPMeshes(targets, "", false).size(), 2u);
    EXPECT_EQ(SelectPRPMeshes(targets, "body", false), std::vector<CPRPMeshSettings*>{&settings[0]});
    EXPECT_TRUE(SelectPRPMeshes(targets, "bod", false).empty());
    EXPECT_EQ(SelectPRPMeshes(targets, "bod", true), std::vector<CPRPMeshSettings*>{&settings[0]});
}

// The text parses as a whole, so the unknown name comes to light while applying: SkyDome before it
// has taken effect and ZWrite after it has not.
TEST_F(PRPApplyTest, AnUnknownNameStopsWithItsMessage)
{
    EXPECT_FALSE(Apply("SkyDome = true\nEgde = (1, 2, 3)\nZWrite = false"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"PRPデータに解析できない定義名【 Egde 】が現れました"});
    EXPECT_TRUE(settings[4].skyDome);
    EXPECT_TRUE(settings[4].zWrite);

    // The name is Shift-JIS in the text and in the message.
    boxes.texts.clear();
    EXPECT_FALSE(Apply("\x82\xa0 = 1"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"PRPデータに解析できない定義名【 あ 】が現れました"});
}

// The first two definitions are well formed, and Parse would keep them, yet none may reach a mesh
// because the stray comma fails the text. The parser's message comes first and the one from
// applying follows.
TEST_F(PRPApplyTest, AnUnparsableTextAppliesNothing)
{
    EXPECT_FALSE(Apply("SpecularPower = 20\nZWrite = false\nSpecularPower = 20, 30"));
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"PRP識別子として取り扱えない文字列が現れました\n【 , 】",
                                        "PRPデータの解析に失敗しました"}));
    for (const CPRPMeshSettings& mesh : settings)
        EXPECT_TRUE(mesh == CPRPMeshSettings());
}

} // namespace
} // namespace sealengine
