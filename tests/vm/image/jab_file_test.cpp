/*
 * Builds program images in memory, either chunk by chunk with CImageWriter and PackImage or from
 * script text with AssembleScript, and checks what CJabFile makes of them. Broken images must fail
 * with their exact message or with none; good ones must fill the tables, which are then read back
 * through the getters. Later tests cover the message transform, method names, signatures and the
 * binding of HLL libraries. That binding depends on a process-wide resolver, which a fixture
 * installs and removes around its tests.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/dynlib/dynlib.h"
#include "startup/component_manager.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"
#include "tests/support/script_machine.h"
#include "tools/qinasm/image_writer.h"
#include "vm/image/hll_library_table.h"
#include "vm/image/jab_file.h"
#include "vm/image/message_transform.h"
#include "tests/support/build_paths.h"

using kelp3vm::CJabFile;
using qinasm::CImageWriter;
using testsupport::AssembleScript;

namespace {

// Packs the body and loads it from memory under the name the error messages quote. The image is
// freed on return, so what a test reads from jab afterwards must not point into it.
bool LoadBody(CJabFile& jab, const CImageWriter& body, const qinasm::PackOptions& options = {})
{
    std::vector<unsigned char> image = qinasm::PackImage(body.Data(), options);
    return jab.Load(image.data(), image.size(), "code.jab");
}

// Writes an HLL0 chunk with one library holding one function. The argument count always matches
// the entries that follow, so a load with 27 arguments fails because of the number itself and not
// because the chunk is cut short.
CImageWriter Hll(const std::string& library, const std::string& function, int arguments)
{
    CImageWriter w;
    w.Tag("HLL0").Int(1).String(library).Int(1).String(function).Int(10).Int(arguments);
    for (int i = 0; i < arguments; ++i)
        w.String("a").Int(10);
    return w;
}

} // namespace

struct LoadFailureCase {
    // Passed to SCOPED_TRACE, so that a failed check names its row.
    const char* name;
    std::vector<unsigned char> image;
    std::string message; // empty: rejected without a message of the loader's own
};

TEST(JabFileLoad, RejectsMalformedImagesWithTheirMessages)
{
    const std::string bad =
        "Ｊａｂファイル【 code.jab 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります";
    const std::string inflate = "Ｊａｂファイル【 code.jab 】\nの展開に失敗しました";
    auto pack = [](const CImageWriter& body, qinasm::PackOptions options = {}) {
        return qinasm::PackImage(body.Data(), options);
    };
    // Each of these option sets spoils one header property and leaves the body valid, which ties
    // the rejection to a single cause.
    qinasm::PackOptions wrongMagic;
    wrongMagic.magic = "QI1";
    qinasm::PackOptions nonZeroWord;
    nonZeroWord.word4 = 1;
    qinasm::PackOptions lyingSize;
    lyingSize.overrideUnpackedSize = true;
    // Far more than the short body inflates to, so the stream ends before the promised size is
    // reached.
    lyingSize.unpackedSize = 4096;
    qinasm::PackOptions hugeSize = lyingSize;
    // The largest signed 32-bit size must end in the same inflate message as the modest lie above.
    hugeSize.unpackedSize = 0x7FFFFFFF;
    std::vector<unsigned char> truncated = pack(CImageWriter().Tag("MAIN").Int(0));
    truncated.pop_back();
    // Byte 12 is the low byte of the packed size. Lowering it by one keeps the header in step with
    // the shortened file; otherwise this would repeat the case of a packed size past the file.
    truncated[12] = static_cast<unsigned char>(truncated[12] - 1); // the stream itself is cut
    std::vector<unsigned char> packedTooLong = pack(CImageWriter());
    // Claims at least 64 packed bytes, more than an empty body leaves in the file.
    packedTooLong[12] = 0x40;

    const std::string hll27 = "HLL [Lib] Function [F] Over NumofParameter [27]\n";
    // The rows move from the header and the stream to chunk framing, then to references between
    // chunks. In that last group a chunk can be read but points outside another: switch value 1
    // when STR0 holds one string and so ends at index 0, function address 8 with no code at all,
    // or two arguments declared over a single variable.
    const LoadFailureCase cases[] = {
        {"fifteen bytes", std::vector<unsigned char>(15, 0), bad},
        {"wrong magic", pack(CImageWriter(), wrongMagic), bad},
        {"non-zero word", pack(CImageWriter(), nonZeroWord), bad},
        {"lying unpacked size", pack(CImageWriter().Tag("MAIN").Int(0), lyingSize), inflate},
        {"huge unpacked size", pack(CImageWriter(), hugeSize), inflate},
        {"truncated stream", truncated, inflate},
        {"packed size past the file", packedTooLong, inflate},
        {"version 5", pack(CImageWriter().Tag("VERS").Int(5)), "このJABファイルのバージョン【 5 】は対応していません"},
        {"unknown chunk", pack(CImageWriter().Tag("ABCD").Int(0)),
         "Ｊａｂファイル【 code.jab 】の中に解析不能なチャンク【 ABCD 】が現れました"},
        {"short tag", pack(CImageWriter().Bytes("CO")), "Ｊａｂファイル【 code.jab 】でチャンク解析に失敗しました"},
        {"chunk ends early", pack(CImageWriter().Tag("FUNC").Int(1).Int(0).String("f")), ""},
        {"string without NUL", pack(CImageWriter().Tag("STR0").Int(1).Bytes("abc")), ""},
        {"code longer than the body", pack(CImageWriter().Tag("CODE").Int(100).Int(0)), ""},
        {"MSG1 reserved word", pack(CImageWriter().Tag("MSG1").Int(0).Int(1)), ""},
        {"GSET bad type",
         pack(
             CImageWriter().Tag("GLOB").Int(1).String("g").Int(10).Int(-1).Int(0).Tag("GSET").Int(1).Int(0).Int(13).Int(
                 0)),
         "グローバル変数初期化情報内に無効な型【 13 】が現れました"},
        {"27 HLL arguments", pack(Hll("Lib", "F", 27)), hll27},
        {"string switch index outside STR0",
         pack(CImageWriter()
                  .Tag("CODE")
                  .Int(2)
                  .Byte(0)
                  .Byte(0)
                  .Tag("STR0")
                  .Int(1)
                  .String("a")
                  .Tag("SWI0")
                  .Int(1)
                  .Int(4)
                  .Int(-1)
                  .Int(1)
                  .Int(1)
                  .Int(0)),
         "switchテーブル生成に失敗しました"},
        {"string switch without STR0",
         pack(CImageWriter().Tag("CODE").Int(2).Byte(0).Byte(0).Tag("SWI0").Int(1).Int(4).Int(-1).Int(1).Int(0).Int(0)),
         "switchテーブル生成に失敗しました"},
        {"function outside the code",
         pack(CImageWriter().Tag("FUNC").Int(1).Int(8).String("f").Int(0).Int(0).Int(-1).Int(0).Int(0).Int(0)), ""},
        {"more arguments than variables",
         pack(CImageWriter()
                  .Tag("CODE")
                  .Int(2)
                  .Byte(0)
                  .Byte(0)
                  .Tag("FUNC")
                  .Int(1)
                  .Int(0)
                  .String("f")
                  .Int(0)
                  .Int(0)
                  .Int(-1)
                  .Int(2)
                  .Int(1)
                  .Int(0)
                  .String("a")
                  .Int(10)
                  .Int(-1)
                  .Int(0)),
         ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A new capture and a new CJabFile for each row keep messages and tables of one row out of
        // the next.
        testsupport::MessageCapture capture;
        CJabFile jab;
        EXPECT_FALSE(jab.Load(cases[i].image.data(), cases[i].image.size(), "code.jab"));
        if (cases[i].message.empty()) {
            // The rows without a message also check that the loader stays silent, not just that it
            // fails.
            EXPECT_TRUE(capture.texts.empty());
        } else {
            // Exactly one message: reporting the same failure again at an outer level would break
            // this. ASSERT also guards the index below.
            ASSERT_EQ(capture.texts.size(), 1u);
            EXPECT_EQ(capture.texts[0], cases[i].message);
        }
    }
}

TEST(JabFileLoad, MissingFileReportsReadFailure)
{
    testsupport::TempFolder folder;
    testsupport::MessageCapture capture;
    CJabFile jab;
    std::string path = folder.Join("none.jab");
    EXPECT_FALSE(jab.Load(path));
    ASSERT_EQ(capture.texts.size(), 1u);
    // Loading by path quotes the full path, where the in-memory loads above quote the name passed
    // in.
    EXPECT_EQ(capture.texts[0], "Ｊａｂファイル【 " + path + " 】\nの読み込みに失敗しました");
}

TEST(JabFileLoad, EmptyBodyIsAnEmptyProgramWithDefaults)
{
    CJabFile jab;
    qinasm::PackOptions anyByte3;
    // Unlike word4, which must be zero, byte3 may hold another value without the image being
    // rejected.
    anyByte3.byte3 = 0x7F;
    ASSERT_TRUE(LoadBody(jab, CImageWriter(), anyByte3));
    EXPECT_EQ(jab.GetCodeSize(), 0);
    // An empty program has no code block, so callers must expect a null pointer together with size
    // 0.
    EXPECT_EQ(jab.GetCode(), nullptr);
    EXPECT_EQ(jab.GetMainIndex(), -1);
    EXPECT_EQ(jab.GetMessageFunctionIndex(), -1);
    // The default here is 0, not -1 as for the two indexes above, so the value alone can't tell an
    // absent entry from an explicit 0.
    EXPECT_EQ(jab.GetOnJumpIndex(), 0);
    EXPECT_EQ(jab.GetGameVersion(), 100);
    EXPECT_EQ(jab.GetKey(), 0);
    EXPECT_EQ(jab.GetFormatVersion(), 0);
    // The globals get a layout even when there are none. With no functions or structs before it,
    // that layout has index 0.
    EXPECT_EQ(jab.GetLayoutCount(), 1);
    EXPECT_EQ(jab.GetGlobalLayoutIndex(), 0);
    EXPECT_EQ(jab.GetLayout(0)->kind, kelp3vm::LayoutEntry::kKindGlobals);
}

TEST(JabFileLoad, LaterSingleValueWinsAndSkippedWordsAreIgnored)
{
    CJabFile jab;
    CImageWriter body;
    body.Tag("GVER").Int(1).Tag("KEYC").Int(5).Tag("GVER").Int(2).Tag("KEYC").Int(-9);
    // The first word after FNCT is skipped and the second is the record count. Read as a count,
    // 0x12345678 would run far past the body; DELG below has -1 in the same place.
    body.Tag("FNCT").Int(0x12345678).Int(1).String("ft").Int(10).Int(-1).Int(0).Int(0);
    body.Tag("DELG").Int(-1).Int(0);
    ASSERT_TRUE(LoadBody(jab, body));
    EXPECT_EQ(jab.GetGameVersion(), 2);
    EXPECT_EQ(jab.GetKey(), -9);
    ASSERT_EQ(jab.GetFunctionTypes().size(), 1u);
    EXPECT_EQ(jab.GetFunctionTypes()[0].name, "ft");
    // A FNCT record starts with its name, where a FUNC record starts with an address, so the field
    // stays 0.
    EXPECT_EQ(jab.GetFunctionTypes()[0].address, 0);
}

TEST(JabFileLoad, GlobalGroupFieldFollowsTheVersionChunk)
{
    CImageWriter glob;
    // Ends after the fields common to both forms. The group word is added by the second block
    // below, where the version calls for it.
    glob.Tag("GLOB").Int(1).String("g").Int(10).Int(-1).Int(0);
    {
        // Before VERS: no group field, so the next word starts the next chunk.
        CJabFile jab;
        CImageWriter body;
        // Reading a group word here would swallow the VERS tag and put the rest of the body out of
        // step.
        body.Append(glob).Tag("VERS").Int(6);
        ASSERT_TRUE(LoadBody(jab, body));
        EXPECT_EQ(jab.GetGlobals().at(0).group, -1);
        EXPECT_EQ(jab.GetFormatVersion(), 6);
    }
    {
        CJabFile jab;
        CImageWriter body;
        // With version 6 already known, the Int(0) after the record is its group, an index into
        // the OBJG names.
        body.Tag("VERS").Int(6).Append(glob).Int(0).Tag("OBJG").Int(1).String("system");
        ASSERT_TRUE(LoadBody(jab, body));
        EXPECT_EQ(jab.GetGlobals().at(0).group, 0);
        EXPECT_EQ(jab.GetGroupIndex("system"), 0);
        EXPECT_EQ(jab.GetGroupIndex(""), -1);
    }
}

TEST(JabFileLoad, MessagesRoundTripThroughTheTransform)
{
    const std::string text = "\x82\xa0 hello \x00 end" + std::string(300, 'x');
    // Without this check the round trip below would also pass for a transform that changes
    // nothing.
    EXPECT_NE(kelp3vm::ScrambleMessage(text), text);
    EXPECT_EQ(kelp3vm::UnscrambleMessage(kelp3vm::ScrambleMessage(text)), text);

    std::vector<unsigned char> image = AssembleScript("message \"first\"\nmessage \"second line\\n\"\n").image;
    CJabFile jab;
    ASSERT_TRUE(jab.Load(image.data(), image.size()));
    EXPECT_EQ(jab.GetMessage(0), "first");
    EXPECT_EQ(jab.GetMessage(1), "second line\n");
    // Two messages exist, so -1 and 2 lie just outside the table and give an empty text instead of
    // a failure.
    EXPECT_EQ(jab.GetMessage(-1), "");
    EXPECT_EQ(jab.GetMessage(2), "");
}

TEST(JabFileLoad, AssembledProgramFillsTheTables)
{
    // Functions are numbered in the order they appear: main 0, add 1, Point@0 2, Point@1 3. The
    // struct and the switch name functions and labels that come later in the text, so the
    // assembler must resolve forward references.
    const char* source = R"(
key 77
gameversion 123
file "main.jaf"
group sys
struct Point ctor=Point@0 dtor=Point@1
  member int x
  member int y
end
global int counter group=sys = 5
global string title = "t"
global struct:Point origin
switch s1 string default=other
  case "a" one
end
func main void scenario crc=0x1234
  local int i
  CALLFUNC add
one:
  S_PUSH "b"
other:
  RETURN
end
func add int
  arg int a
  arg int b
  local ref_struct:Point p 3
  RETURN
end
func Point@0 void
  RETURN
end
func Point@1 void
  RETURN
end
main main
)";
    std::vector<unsigned char> image = AssembleScript(source).image;
    CJabFile jab;
    ASSERT_TRUE(jab.Load(image.data(), image.size()));

    EXPECT_EQ(jab.GetKey(), 77);
    EXPECT_EQ(jab.GetGameVersion(), 123);
    EXPECT_EQ(jab.GetMainIndex(), 0);
    ASSERT_EQ(jab.GetFunctionCount(), 4);
    const kelp3vm::CFunction* add = jab.GetFunction(1);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->name, "add");
    EXPECT_EQ(add->argumentCount, 2);
    // Arguments come first in the variable list: a and b take 0 and 1, and the local p follows at
    // 2 without being counted in argumentCount.
    EXPECT_EQ(add->variables.at(2).type, kelp3vm::TYPE_REF_STRUCT);
    EXPECT_EQ(add->variables.at(2).structIndex, 0);
    EXPECT_EQ(add->variables.at(2).rank, 3);
    EXPECT_EQ(jab.GetFunction(0)->scenario, 1);
    EXPECT_EQ(jab.GetFunction(0)->crc, 0x1234u);
    EXPECT_EQ(jab.GetFunction(4), nullptr);
    EXPECT_EQ(jab.GetFunctionIndex("add"), 1);
    EXPECT_EQ(jab.GetFunctionIndex("none"), -1);

    // main: CALLFUNC(6) S_PUSH(6) RETURN(2) -> add starts at 14.
    EXPECT_EQ(add->address, 14);
    // An address inside a function finds the last function starting at or before it. 13 is the
    // second byte of main's RETURN, and 14 already belongs to add.
    EXPECT_EQ(jab.FindFunctionAt(13)->name, "main");
    EXPECT_EQ(jab.FindFunctionAt(14)->name, "add");
    EXPECT_EQ(jab.FindFunctionAt(jab.GetCodeSize() - 1)->name, "Point@1");

    const kelp3vm::StructType* point = jab.GetStruct(0);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->constructorIndex, 2);
    EXPECT_EQ(point->destructorIndex, 3);
    // Layouts are numbered functions first, then structs, then the globals: four functions take 0
    // to 3, Point is 4, the globals are 5, and 6 is past the end.
    EXPECT_EQ(jab.GetLayoutIndex("Point"), 4);
    // Compares addresses: the layout refers to the struct's own member list, not to a copy of it.
    EXPECT_EQ(jab.GetLayout(4)->GetVariables(), &point->members);
    EXPECT_EQ(jab.GetGlobalLayoutIndex(), 5);
    EXPECT_EQ(jab.GetLayout(6), nullptr);

    ASSERT_EQ(jab.GetGlobals().size(), 3u);
    EXPECT_EQ(jab.GetGlobals()[0].group, 0);
    // Three globals but two initial values, since origin is declared without one.
    ASSERT_EQ(jab.GetInitialValues().size(), 2u);
    EXPECT_EQ(jab.GetInitialValues()[0].intValue, 5);
    EXPECT_EQ(jab.GetInitialValues()[1].stringValue, "t");

    std::int32_t address = -1;
    const kelp3vm::SwitchTable* table = jab.GetSwitchTable(0);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(kelp3vm::SwitchTable::FindText(*table, "a", address));
    EXPECT_EQ(address, 6);
    // A text with no case still returns true and yields the default address. Label one is at 6,
    // after CALLFUNC, and other is at 12, after S_PUSH.
    EXPECT_TRUE(kelp3vm::SwitchTable::FindText(*table, "zzz", address));
    EXPECT_EQ(address, 12);

    std::string text;
    EXPECT_TRUE(jab.GetString(0, text)); // code operands take their strings first
    EXPECT_EQ(text, "b");
    // The switch text "a" takes the index after "b", so the table ends at 1.
    EXPECT_FALSE(jab.GetString(2, text));
    EXPECT_TRUE(jab.GetFileName(0, text));
    EXPECT_EQ(text, "main.jaf");
    EXPECT_FALSE(jab.GetFileName(1, text));
    EXPECT_EQ(jab.GetFunctionNames().size(), 4u);
}

TEST(JabFileLoad, FindFunctionAtBeforeTheFirstFunctionIsNull)
{
    // The empty a takes up no code, so b starts at the same address. Keeping the first record
    // would attribute b's RETURN to a.
    std::vector<unsigned char> image = AssembleScript("func a void\nend\nfunc b void\n  RETURN\nend\n").image;
    CJabFile jab;
    ASSERT_TRUE(jab.Load(image.data(), image.size()));
    // Both start at 0 (a is empty); the later record keeps the address.
    EXPECT_EQ(jab.FindFunctionAt(0)->name, "b");
    EXPECT_EQ(jab.FindFunctionAt(-1), nullptr);
}

// 26 arguments is the most the loader accepts; the table of malformed images holds the matching
// failure with 27.
TEST(JabFileLoad, HllFunctionWithTwentySixArgumentsLoads)
{
    CJabFile jab;
    ASSERT_TRUE(LoadBody(jab, Hll("Math", "Big", 26)));
    ASSERT_NE(jab.GetHLLFunction(0, 0), nullptr);
    EXPECT_EQ(jab.GetHLLFunction(0, 0)->argumentTypes.size(), 26u);
    EXPECT_EQ(jab.GetHLLFunction(0, 1), nullptr);
    EXPECT_EQ(jab.GetHLLFunction(1, 0), nullptr);
}

TEST(ProgramTables, MethodNamesAndSignatures)
{
    EXPECT_TRUE(kelp3vm::IsMethodName("Point@Move"));
    EXPECT_FALSE(kelp3vm::IsMethodName("Move"));
    EXPECT_FALSE(kelp3vm::IsMethodName("\x81@")); // '@' as the trail byte of a two-byte character
    // The first '@' is used up as a trail byte, so the second one is a real separator.
    EXPECT_TRUE(kelp3vm::IsMethodName("\x81@@m"));

    kelp3vm::CFunction a;
    a.returnType = 10;
    a.argumentCount = 1;
    a.variables = {{"x", 10, -1, 0, -1}};
    kelp3vm::CFunction b = a;
    b.variables[0].name = "other"; // names do not count
    EXPECT_TRUE(kelp3vm::IsSameFunctionSignature(a, b));
    // The rank of a parameter is part of the signature, even when its type is the same.
    b.variables[0].rank = 1;
    EXPECT_FALSE(kelp3vm::IsSameFunctionSignature(a, b));
    EXPECT_EQ(kelp3vm::FindVariableIndex(a.variables, "x"), 0);
    EXPECT_EQ(kelp3vm::FindVariableIndex(a.variables, "X"), -1);
}

// The main system hands the machine its component libraries.
class HllBinding : public ::testing::Test {
protected:
    void SetUp() override { kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary); }
    // The resolver is shared by the whole process, so it's cleared here to keep it from reaching
    // tests outside this fixture.
    void TearDown() override { kelp3vm::SetScriptLibraryResolver(nullptr); }
};

TEST_F(HllBinding, BuiltInNamesAreExactBytes)
{
    EXPECT_TRUE(kelp3vm::IsBuiltInHLLLibrary("Math"));
    EXPECT_NE(kelp3vm::GetBuiltInLibrary("Math"), nullptr);
    EXPECT_TRUE(kelp3vm::IsBuiltInHLLLibrary("Graph"));
    // Graph is a known name with no library behind it here. The two functions answer different
    // questions, and a null library doesn't mean the name is unknown.
    EXPECT_EQ(kelp3vm::GetBuiltInLibrary("Graph"), nullptr);
    EXPECT_FALSE(kelp3vm::IsBuiltInHLLLibrary("math"));
    EXPECT_EQ(kelp3vm::GetBuiltInLibrary("math"), nullptr);
}

TEST_F(HllBinding, BindsBuiltInsAndReportsMissingLibrariesAndExports)
{
    {
        testsupport::MessageCapture capture;
        CJabFile jab;
        CImageWriter body;
        body.Tag("HLL0").Int(2).String("Math").Int(0).String("Graph").Int(0);
        ASSERT_TRUE(LoadBody(jab, body));
        EXPECT_EQ(jab.GetHLLLibrary(0)->library, kelp3vm::GetBuiltInLibrary("Math"));
        // A built-in name without a library leaves a null pointer but neither fails the load nor
        // reports anything, so users of the table must check for null.
        EXPECT_EQ(jab.GetHLLLibrary(1)->library, nullptr);
        EXPECT_TRUE(capture.texts.empty());
    }
    {
        testsupport::MessageCapture capture;
        CJabFile jab;
        EXPECT_FALSE(LoadBody(jab, Hll("math", "Rand", 0)));
        ASSERT_EQ(capture.texts.size(), 1u);
        // Names are case-sensitive, so "math" is not the built-in. When the library itself isn't
        // found, the message lists its name alone and leaves out the function Rand.
        EXPECT_EQ(capture.texts[0], "以下のHLL関数アドレス取得に失敗しました\n\nmath\n");
    }
    // Kept open until the end of the test, because the last block compares the loader's addresses
    // with the one this handle gives.
    platform::dynlib::Module module = platform::dynlib::Open(testsupport::FixtureDir() + "/plain_library.so");
    ASSERT_NE(module, nullptr);
    {
        testsupport::MessageCapture capture;
        CJabFile jab;
        CImageWriter body;
        body.Tag("HLL0").Int(1).String("plain_library").Int(3);
        // The one real export stands between two missing ones, which shows that the search goes on
        // after a failure and that a single message lists both gaps in order, without the function
        // that was found.
        for (const char* name : {"Gone1", "PlainLibraryValue", "Gone2"})
            body.String(name).Int(10).Int(0);
        EXPECT_FALSE(LoadBody(jab, body));
        ASSERT_EQ(capture.texts.size(), 1u);
        EXPECT_EQ(capture.texts[0],
                  "以下のHLL関数アドレス取得に失敗しました\n\nplain_library.Gone1()\nplain_library.Gone2()\n");
    }
    {
        CJabFile jab;
        CImageWriter body;
        body.Tag("HLL0").Int(2);
        // The same library is declared twice, and both entries must be bound to the same native
        // function.
        for (int i = 0; i < 2; ++i)
            body.String("plain_library").Int(1).String("PlainLibraryValue").Int(10).Int(0);
        ASSERT_TRUE(LoadBody(jab, body));
        void* symbol = platform::dynlib::Symbol(module, "PlainLibraryValue");
        EXPECT_EQ(jab.GetHLLFunction(0, 0)->nativeAddress, symbol);
        EXPECT_EQ(jab.GetHLLFunction(1, 0)->nativeAddress, symbol);
    }
    platform::dynlib::Close(module);
}
