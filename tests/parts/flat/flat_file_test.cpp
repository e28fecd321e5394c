// Reading flat animation files made by flatc: the chunk stream, timelines,
// layers and keys of every data version, the library, the emitter record,
// and the limits on what a file may claim.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "parts/flat/flat_data.h"
#include "parts/flat/flat_reader.h"
#include "platform/text/sjis.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

using platform::text::Sjis;

// Turns flatc source text into the bytes of a flat file. A text that does not compile is reported
// with the compiler's message, but the test runs on with whatever bytes came out, so a mistake in
// a test's text shows up here and not only as a failed load.
std::vector<unsigned char> Flat(const std::string& text)
{
    std::vector<unsigned char> file;
    std::string error;
    EXPECT_TRUE(flatc::CompileFlat(text, file, error)) << error;
    return file;
}

// Gives each test the surface factory and the picture decoder, which library pictures need while
// loading, and one data object that Load replaces. Tests write a file as text, load it and read
// the result through Data() and MainLayer().
class FlatFileTest : public ::testing::Test {
protected:
    FlatFileTest()
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
    }
    ~FlatFileTest() override
    {
        // As a member, data_ would otherwise be destroyed after this body, when the decoder and
        // surface factory are already released. The reset lets the pictures it holds go while both
        // still exist. The components are then released in the reverse of their creation order.
        data_.Reset();
        kDecodeCGComponent.release();
        kSurfaceFactoryComponent.release();
    }

    // Loads the text's file into a new data object.
    bool Load(const std::string& text)
    {
        // The bytes live only for this call, while the tests read names, pictures and sounds
        // afterwards, so the loaded data must not point into them.
        const std::vector<unsigned char> file = Flat(text);
        // A new object for every load keeps values of an earlier file from passing for values of
        // this one. It also ends the previous object, so references taken from Data() or
        // MainLayer() must be fetched again after each Load.
        data_ = RefPtr<CFlatData>::Adopt(new CFlatData);
        return data_->Load(file.data(), std::int64_t(file.size()));
    }
    CFlatData& Data() { return *data_.Get(); }
    // Needs a file with a timeline, as GetMainTimeLine() is null without one. A layer index out of
    // range throws and fails the test instead of reading past the list.
    const CFlatLayerData& MainLayer(std::size_t i) { return *Data().GetMainTimeLine()->Layers().at(i).Get(); }

    RefPtr<CFlatData> data_;
};

TEST_F(FlatFileTest, ChunkStream)
{
    // Each case is a whole file. The third claims 9 bytes for a chunk that has 2. The short
    // header's chunk takes 40 bytes and an empty chunk 8, which gives the "FLAT" chunk its 48-byte
    // payload. The version 3 and 4 cases show that the header's version alone decides whether
    // timeline data is read as plain or packed.
    const struct {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"one short header: a stage without a timeline", "header short version 2 fps 24", true},
        {"a chunk before the header", "timeline\nend\nheader short version 4", true},
        {"size past the end, unknown tag", "header short\nchunk \"ABCD\" size 9 hex \"0102\"", false},
        {"size past the end of a header", "header short\ntruncate 1", false},
        {"an unknown chunk whose payload is a chunk", "wrap \"ABCD\"\n header short fps 7\nend", true},
        {"an empty unknown chunk", "chunk \"ZZZZ\"\nheader short", true},
        {"a 48-byte FLAT is read as chunks", "wrap \"FLAT\"\n header short fps 9\n chunk \"PADD\"\nend", true},
        {"version 3: plain timeline data", "header short version 3\ntimeline\nend", true},
        {"version 4: the same bytes are no packed stream", "header short version 4\ntimeline plain\nend", false},
        {"version 3: a packed timeline is no plain data", "header short version 3\ntimeline packed\nend", false},
        {"library without a record count", "header short\nchunk \"LIBL\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.text), c.loads) << c.name;
    // Loaded again because the loop leaves only its last file in data_, and a successful load
    // alone would not show that the inner header was read.
    ASSERT_TRUE(Load("wrap \"FLAT\"\n header short fps 9 version 6\n chunk \"PADD\"\nend"));
    EXPECT_EQ(Data().frameRate, 9); // the header inside the 48-byte chunk
    EXPECT_EQ(Data().dataVersion, 6);

    // A chunk starts with eight bytes, its tag and its size, so one to seven bytes left over
    // cannot form one and the whole file is refused.
    for (int extra = 1; extra <= 7; ++extra)
        EXPECT_FALSE(Load("header short\ntrailing " + std::to_string(extra))) << extra;
    EXPECT_TRUE(Load("header short\ntrailing 8")); // a chunk "\0\0\0\0" of size 0
    // An empty vector may hand out a null pointer, so this covers a load with no bytes and
    // possibly no address either.
    const std::vector<unsigned char> none;
    EXPECT_FALSE(RefPtr<CFlatData>::Adopt(new CFlatData)->Load(none.data(), 0));
}

TEST_F(FlatFileTest, HeadersAndTheDrawOrderCount)
{
    ASSERT_TRUE(Load("header short fps 25 stage 800 600 camera 2 metres 8 part 400 300 version 2"));
    EXPECT_EQ(Data().frameRate, 25);
    // Derived from the frame rate: 1 / 25 = 0.04 seconds a frame.
    EXPECT_FLOAT_EQ(Data().frameTime, 0.04f);
    EXPECT_EQ(Data().stageWidth, 800);
    EXPECT_EQ(Data().stageHeight, 600);
    // Derived from the stage width and the width in metres: 800 / 8 = 100 pixels to a metre, and
    // the reciprocal 0.01 the other way.
    EXPECT_FLOAT_EQ(Data().pixelsPerMetre, 100.0f);
    EXPECT_FLOAT_EQ(Data().metresPerPixel, 0.01f);
    EXPECT_EQ(Data().partWidth, 400);
    EXPECT_EQ(Data().partHeight, 300);
    // A header alone leaves the main timeline null, so callers have to check for it. The draw
    // order count still is 1, not 0.
    EXPECT_EQ(Data().GetMainTimeLine(), nullptr);
    EXPECT_EQ(Data().drawOrderCount, 1);

    // Two graphic layers, so a counted result is 2. That differs both from the 1 used when no
    // header gives a count and from the 5 written in the long header, so each case shows which
    // source was used.
    const std::string layers = "timeline\n layer \"a\" \"\" kind 3\n key\n layer \"b\" \"\" kind 3\n key\nend\n";
    const struct {
        std::string header;
        int drawOrder;
    } cases[] = {
        {"header short version 6", 2},                // counted from the timeline
        {"header short version 7", 1},                // taken from a header, here none
        {"header long version 7 draworder 5", 5},     // the long header's
        {"header long version 6 draworder 5", 2},     // below 7 it is counted
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Load(c.header + "\n" + layers)) << c.header;
        EXPECT_EQ(Data().drawOrderCount, c.drawOrder) << c.header;
    }
}

TEST_F(FlatFileTest, GraphicKeysOfEveryDataVersion)
{
    // The second key tells the record size: it reads right only after a first key of the right size.
    const std::string keys = "timeline\n layer \"g\" \"pic\" kind 3 first 4\n  key pos 1 2\n"
                             "  key pos 7 -3 scale 2 0.5 rot 10 20 30 add 1 2 3 mul 4 5 6 alpha 128 src 1 2 3 4 "
                             "blend 5 texopt 0 pivot 8 9 origin 7 flip 1 2\nend\n";
    // Each version goes through the same text and the same expectations. Only the fields that a
    // version lacks differ, and those must keep the value the key was constructed with.
    for (int version = 0; version <= 9; ++version) {
        ASSERT_TRUE(Load("header short version " + std::to_string(version) + "\n" + keys)) << version;
        const CFlatLayerData& layer = MainLayer(0);
        EXPECT_EQ(layer.kind, CFlatLayerData::kGraphic);
        EXPECT_EQ(layer.name, "g");
        EXPECT_EQ(layer.reference, "pic");
        EXPECT_EQ(layer.firstFrame, 4);
        ASSERT_EQ(layer.graphicKeys.size(), 2u);
        const CFlatKeyDataGraphic& k = *layer.graphicKeys[1].Get();
        EXPECT_EQ(k.GetKeyType(), 0);
        // Whole numbers on purpose: the positions are stored as integers in older versions and as
        // floats in newer ones, and 7 and -3 read the same from both.
        EXPECT_EQ(k.posX, 7.0f);
        EXPECT_EQ(k.posY, -3.0f);
        EXPECT_EQ(k.scaleX, 2.0f);
        EXPECT_EQ(k.rotZ, 30.0f);
        EXPECT_EQ(k.addColor[2], 3);
        EXPECT_EQ(k.mulColor[0], 4);
        EXPECT_EQ(k.alpha, 128);
        EXPECT_EQ(k.srcHeight, 4);
        EXPECT_EQ(k.blend, 5);
        // The text sets 0, which differs from the default of 1, so a version that carries the
        // field can be told from one that does not. The origin mode below works alike, with 7 in
        // the text and 1 as default, but is stored from version 8 on.
        EXPECT_EQ(k.textureOption, version >= 9 ? 0 : 1);
        EXPECT_EQ(k.pivotY, 9);
        EXPECT_EQ(k.originMode, version >= 8 ? 7 : 1);
        // The text's "flip 1 2" gives the vertical value first: 1 sets flipV, while 2 leaves flipH
        // false.
        EXPECT_TRUE(k.flipV);
        EXPECT_FALSE(k.flipH) << "only exactly 1 flips";
        // The end frame is the last one shown, not the one after it: first frame 4 plus 2 keys
        // minus 1 is 5.
        EXPECT_EQ(Data().GetMainTimeLine()->GetEndFrame(), 5);
    }
    // A key's values before reading are those that leave an enclosing key unchanged when composed.
    auto fresh = RefPtr<CFlatKeyDataGraphic>::Adopt(new CFlatKeyDataGraphic);
    EXPECT_EQ(fresh->scaleX, 1.0f);
    EXPECT_EQ(fresh->mulColor[1], 255);
    EXPECT_EQ(fresh->addColor[1], 0);
    EXPECT_EQ(fresh->alpha, 255);
    EXPECT_EQ(fresh->blend, 0);
    EXPECT_EQ(fresh->textureOption, 1);
    EXPECT_EQ(fresh->originMode, 1);
    EXPECT_FALSE(fresh->flipH);
    // Positions are floats from version 5; below it they are whole numbers.
    ASSERT_TRUE(Load("header short version 5\ntimeline\n layer \"g\" \"\" kind 3\n  key pos 1.5 -0.25\nend"));
    EXPECT_EQ(MainLayer(0).graphicKeys[0]->posX, 1.5f);
    // Ten frames of version 9 take 1000 bytes of keys: one byte fewer fails.
    EXPECT_TRUE(Load("header short version 9\ntimeline\n layer \"g\" \"\" kind 3\n  key repeat 10\nend"));
    // Ten frames are claimed at 100 bytes a key. Nine keys give 900 bytes and the 198 hex digits
    // another 99, so the data ends at 999 of the 1000 bytes needed.
    EXPECT_FALSE(Load("header short version 9\ntimeline\n layer \"g\" \"\" kind 3 frames 10\n"
                      "  key repeat 9\n  raw \"" + std::string(198, '0') + "\"\nend"));
}

TEST_F(FlatFileTest, LayerFaults)
{
    // A graphic layer has one key for each frame, so its frame count must fit the bytes that
    // follow. Sound and script layers count their keys separately, which is why a negative frame
    // count does them no harm. The key count with its top bit set loads although no key follows,
    // so it asks for none. In the raw script, the first four bytes are frame 3 and the last is a
    // command with no end after it.
    const struct {
        const char* name;
        const char* layers;
        bool loads;
    } cases[] = {
        {"a negative graphic frame count", " layer \"g\" \"\" kind 3 frames -1\n", false},
        {"more graphic frames than bytes", " layer \"g\" \"\" kind 3 frames 2000000000\n  key\n", false},
        {"sound and script layers keep negative frame counts", " layer \"s\" \"\" kind 4 frames -5\n", true},
        {"a sound frame listed twice", " layer \"s\" \"\" kind 4\n  sound 10 10\n", false},
        {"a script frame listed twice", " layer \"s\" \"\" kind 5\n  script 3 2\n  script 3 1 4\n", false},
        {"fewer sound keys than counted", " layer \"s\" \"\" kind 4\n  keycount 3\n  sound 1 2\n", false},
        {"a sound key count with its top bit set", " layer \"s\" \"\" kind 4\n  keycount 0x80000001\n", true},
        {"a script command list without its end", " layer \"s\" \"\" kind 5\n  keycount 1\n  raw \"0300000001\"\n",
         false},
        {"other kinds carry no keys", " layer \"x\" \"\" kind 9 frames 3\n", true},
        {"a graphic layer of no frames", " layer \"g\" \"\" kind 3\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(std::string("header short version 5\ntimeline\n") + c.layers + "end"), c.loads) << c.name;
    // A layer whose name length points past the data fails.
    EXPECT_FALSE(Load("header short\nchunk \"MTLC\" hex \"01000000ffffff7f\""));

    ASSERT_TRUE(Load("header short\ntimeline\n layer \"s\" \"se\" kind 4 first 2 frames 10\n  sound 10 0\n"
                     " layer \"c\" \"\" kind 5 frames 40\n  script 5 1 30 2\n  script 6 2 1 7 1 8 9\nend"));
    EXPECT_EQ(MainLayer(0).soundKeys.size(), 2u);
    // The keys are found by their frame, whatever order the file lists them in: here 10 comes
    // before 0.
    EXPECT_EQ(MainLayer(0).soundKeys.count(10), 1u);
    EXPECT_EQ(MainLayer(0).soundKeys.begin()->second->GetKeyType(), 1);
    const auto& scripts = MainLayer(1).scriptKeys;
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts.at(5)->GetKeyType(), 2);
    // A script key's words run in order, where 1 takes the next word as the jump target and 2
    // stops. "5 1 30 2" therefore means: at frame 5, jump to 30 and stop.
    EXPECT_EQ(scripts.at(5)->jumpFrame, 30);
    EXPECT_TRUE(scripts.at(5)->stop);
    EXPECT_EQ(scripts.at(6)->jumpFrame, 8); // the last jump counts; other words do nothing
    EXPECT_TRUE(scripts.at(6)->stop);
    // The timeline ends with its latest layer. The sound layer ends at 2 + 10 - 1 = 11 and the
    // script layer at 0 + 40 - 1 = 39. Keys play no part in it, nor do jump targets.
    EXPECT_EQ(Data().GetMainTimeLine()->GetEndFrame(), 39);
}

TEST_F(FlatFileTest, TheMainTimelineEndsWithTheRootSoundLayer)
{
    // The three files hold no layer of their own: one leaves the count to flatc, one has only the
    // top bit set, one says 0. None may be taken as a request for layers, and each must still get
    // the root sound layer.
    for (const char* count : {"", " count 0x80000000", " count 0"}) {
        ASSERT_TRUE(Load(std::string("header short version 4\ntimeline") + count + "\nend")) << count;
        const CFlatTimeLineData& main = *Data().GetMainTimeLine();
        ASSERT_EQ(main.Layers().size(), 1u) << count;
        // The root layer starts at frame 0 and lasts one frame, so even a main timeline without
        // layers ends at 0. A nested timeline without layers ends at -1, as it gets no root layer.
        EXPECT_EQ(main.GetEndFrame(), 0);
        const CFlatLayerData& root = MainLayer(0);
        EXPECT_EQ(root.kind, CFlatLayerData::kSound);
        EXPECT_EQ(root.name, Sjis("ルートサウンドレイヤ"));
        EXPECT_EQ(root.reference, ""); // the companion sound
        EXPECT_EQ(root.frameCount, 1);
        // The single key on frame 0 starts the sound with the timeline. Its layer's empty
        // reference is the name under which the companion sound is stored.
        EXPECT_EQ(root.soundKeys.count(0), 1u);
    }
    // Far frames keep the end frame within int's range.
    ASSERT_TRUE(Load("header short\ntimeline\n layer \"s\" \"\" kind 4 first 0x7fffffff frames 0x7fffffff\nend"));
    // The plain sum 0x7fffffff + 0x7fffffff - 1 does not fit an int and would overflow, so the end
    // frame stops at the largest int.
    EXPECT_EQ(Data().GetMainTimeLine()->GetEndFrame(), 0x7fffffff);
}

TEST_F(FlatFileTest, PackedTimelinesMustUnpackToTheirStatedSize)
{
    // Fifty equal keys unpack to 4628 bytes in all. The first two cases below state one byte more
    // and one byte less than that, so a change to the text or to the key size changes the numbers
    // they need.
    const std::string layer = "\n layer \"g\" \"\" kind 3\n  key repeat 50\nend";
    EXPECT_TRUE(Load("header short version 4\ntimeline" + layer));
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"a stated size above what comes out", " unpacked 4629"},
        {"a stated size below what comes out", " unpacked 4627"},
        {"a size no stream of its length can give", " unpacked 0x7fffffff"},
        {"a size above the cap", " unpacked 0xffffffff"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Load(std::string("header short version 4\ntimeline") + c.options + layer)) << c.name;
    // A packed timeline starts with its four-byte unpacked size, and this chunk has three bytes.
    EXPECT_FALSE(Load("header short version 4\nchunk \"MTLC\" hex \"000000\"")); // no room for the size
}

TEST_F(FlatFileTest, NestedTimelinesAndTheirCounts)
{
    // Two pictures, a sound layer and a layer showing a nested timeline of three pictures: 5.
    ASSERT_TRUE(Load("header short version 6\n"
                     "timeline\n layer \"p1\" \"pic\" kind 3\n  key\n layer \"p2\" \"pic\" kind 3\n  key\n"
                     " layer \"se\" \"\" kind 4\n layer \"n\" \"inner\" kind 3\n  key\nend\n"
                     "library\n timeline \"inner\"\n  layer \"a\" \"\" kind 3\n  layer \"b\" \"\" kind 3\n"
                     "  layer \"c\" \"\" kind 3\n end\n timeline \"empty\"\n end\nend"));
    // "p1" and "p2" count one each, though no library record is called "pic". "se" and the root
    // sound layer count nothing. "n" counts as the three layers of "inner" and adds none for
    // itself: 1 + 1 + 3 = 5.
    EXPECT_EQ(Data().GetMainTimeLine()->CountZLayers(Data()), 5);
    EXPECT_EQ(Data().drawOrderCount, 5);
    ASSERT_TRUE(Data().HasTimeLine("inner"));
    EXPECT_EQ(Data().GetTimeLine("inner")->Layers().size(), 3u); // no root sound layer
    // Without layers there is no last frame, and -1 says so. The main timeline cannot get here,
    // because its root sound layer ends at 0.
    EXPECT_EQ(Data().GetTimeLine("empty")->GetEndFrame(), -1);
    EXPECT_TRUE(Data().GetTimeLine("empty")->Layers().empty());

    // Timelines that show themselves would be counted and built without end.
    const struct {
        // Each case is a library without a main timeline, so the cycle has to be found among the
        // library's own records, whether or not anything shows them.
        const char* name;
        std::string library;
    } faults[] = {
        {"a timeline showing itself", " timeline \"a\"\n  layer \"x\" \"a\" kind 3\n end\n"},
        {"two timelines showing each other",
         " timeline \"a\"\n  layer \"x\" \"b\" kind 3\n end\n timeline \"b\"\n  layer \"y\" \"a\" kind 3\n end\n"},
        {"a cycle reached through a slash", " timeline \"d\\\\a\"\n  layer \"x\" \"d/a\" kind 3\n end\n"},
    };
    // In the last case the record is stored as d\a while its layer asks for d/a. Lookups turn
    // slashes into backslashes, so a check that compared the two names as written would miss this
    // cycle.
    for (const auto& f : faults)
        EXPECT_FALSE(Load("header short\nlibrary\n" + f.library + "end")) << f.name;
    // A sound layer naming its own timeline recurses nowhere.
    EXPECT_TRUE(Load("header short\nlibrary\n timeline \"a\"\n  layer \"x\" \"a\" kind 4\n end\nend"));

    // A chain deeper than the limit, and a few kilobytes asking for 2^30 layers.
    std::string chain = "header short\nlibrary\n";
    // Starts from the same header and library lines as the chain. The copy must be taken before
    // the loop below appends to chain.
    std::string doubling = chain;
    // Writes kMaxFlatNesting + 2 timelines, each showing the next one. The last names a timeline
    // that does not exist, so there is no cycle and only the depth can make the file fail.
    for (int i = 0; i <= kMaxFlatNesting + 1; ++i)
        chain += " timeline \"t" + std::to_string(i) + "\"\n  layer \"x\" \"t" + std::to_string(i + 1) +
            "\" kind 3\n end\n";
    // Both layers of each timeline show the next, so every level doubles the count: t29 has 2
    // layers, t28 has 4 and t0 has 2^30. There is no cycle here either, so the total itself has to
    // be limited, and without walking all of it.
    for (int i = 0; i < 30; ++i)
        doubling += " timeline \"t" + std::to_string(i) + "\"\n  layer \"x\" \"t" + std::to_string(i + 1) +
            "\" kind 3\n  layer \"y\" \"t" + std::to_string(i + 1) + "\" kind 3\n end\n";
    EXPECT_FALSE(Load(chain + "end"));
    EXPECT_FALSE(Load(doubling + "end"));
}

TEST_F(FlatFileTest, LibraryRecords)
{
    ASSERT_TRUE(Load("header short version 1\nlibrary\n picture \"dir\\\\pic\" mip 1 png 100 30 alpha\n"
                     " picture \"flat\" png 3 5\n sound \"se\" bytes 5\n"
                     " stopmotion \"walk\" first \"dir\\\\pic\" fpp 3 loop 2\n record \"odd\" kind 3 hex \"01\"\nend"));
    // The record is stored as dir\pic. Lookups change slashes to backslashes first, so both
    // spellings find it.
    ASSERT_TRUE(Data().HasTexture("dir/pic"));
    EXPECT_TRUE(Data().HasTexture("dir\\pic"));
    ISurface* pic = Data().GetTexture("dir\\pic");
    EXPECT_EQ(pic->GetWidth(), 100);
    // The flag is asked for by surface, not by name, so it must be remembered for each picture
    // when its record is read.
    EXPECT_TRUE(Data().IsMipMapped(pic));
    EXPECT_FALSE(Data().IsMipMapped(Data().GetTexture("flat")));
    ASSERT_TRUE(Data().HasSound("se"));
    EXPECT_EQ(Data().GetSound("se")->GetSize(), 5);
    const CFlatStopMotionData& walk = *Data().GetStopMotion("walk");
    EXPECT_EQ(walk.firstPictureName, "dir\\pic");
    EXPECT_EQ(walk.framesPerPicture, 3);
    EXPECT_EQ(walk.loopMode, CFlatStopMotionData::kBackAndForth);
    // The name of a record whose kind is skipped does not turn up as a picture.
    EXPECT_FALSE(Data().HasTexture("odd"));

    // Starting at -1 shows that the first call really writes both values.
    int width = -1, height = -1;
    Data().GetTextureSize("walk", width, height); // a series: its first picture
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 30);
    // An unknown name leaves the caller's variables alone, so width still holds the 100 of the
    // call before. Callers must set them beforehand if the name may be missing.
    Data().GetTextureSize("none", width, height);
    EXPECT_EQ(width, 100);
    // The old entry must be gone afterwards: the list is replaced, not added to. Sounds and stop
    // motions are left out of it.
    std::vector<std::string> names{"stale"};
    Data().GetTextureNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"dir\\pic", "flat"}));

    // A name stored with a slash is found by neither spelling.
    ASSERT_TRUE(Load("header short\nlibrary\n picture \"a/b\" png 2 2\nend"));
    // The query becomes a\b in both spellings, while the record keeps its slash, so the two cannot
    // match.
    EXPECT_FALSE(Data().HasTexture("a/b"));
    EXPECT_FALSE(Data().HasTexture("a\\b"));

    // The first two cases fix the order of steps: a record's name is checked against those already
    // taken before its kind is looked at, but a skipped kind does not take the name. That is why a
    // sound may follow a skipped "x", while a skipped "x" may not follow a sound. The other cases
    // cover records that are too short, have a bad size or hold data that cannot be used.
    const struct {
        const char* name;
        const char* records;
        bool loads;
    } cases[] = {
        {"kinds 3 and 8 are skipped, their names not taken",
         " record \"x\" kind 3 hex \"01\"\n record \"y\" kind 8 hex \"01\"\n sound \"x\" bytes 1\n sound \"y\" bytes 1\n",
         true},
        {"a skipped kind still needs a free name", " sound \"x\" bytes 1\n record \"x\" kind 3 hex \"01\"\n", false},
        {"two records of one name", " sound \"x\" bytes 1\n stopmotion \"x\" first \"p\"\n", false},
        {"a picture without room for its mip-map flag", " record \"p\" kind 2 hex \"000000\"\n", false},
        {"a picture that does not decode", " picture \"p\" hex \"00010203\"\n", false},
        {"a data size of 0", " sound \"s\" bytes 1 size 0\n", false},
        {"a data size past the end", " sound \"s\" bytes 1 size 99\n", false},
        {"missing padding", " sound \"s\" bytes 1 nopad\n", false},
        {"frames per picture below 1", " stopmotion \"m\" first \"p\" fpp 0\n", false},
        {"a stop-motion record cut short", " stopmotion \"m\" first \"p\" cut 1\n", false},
        {"a nested timeline that does not read", " record \"t\" kind 5 hex \"0100\"\n", false},
        {"more records counted than written", " sound \"s\" bytes 1\n", false},
    };
    for (const auto& c : cases) {
        // Only the case whose name begins with "more" gets a stated count, 2 for its one record.
        // Renaming that case would drop the count and let the file load.
        const std::string count = std::string(c.name).rfind("more", 0) == 0 ? " count 2" : "";
        EXPECT_EQ(Load("header short version 1\nlibrary" + count + "\n" + c.records + "end"), c.loads) << c.name;
    }
}

TEST_F(FlatFileTest, EmitterRecordsOfEveryVersion)
{
    // Every field set to a value other than its default.
    const std::string fields = "  pictureName \"spark\"\n  pictureOrigin 3\n  emitShape 2\n  lifeFrames 4\n"
                               "  scaleStart 1.5\n  scaleStartRandom 0.5\n  scaleSameRandom 1\n  inheritPosition 1\n"
                               "  inheritAlpha 1\n  inheritFlipY 2\n  speedRandomPercent 10\n  gravityOn 1\n"
                               "  mass 2\n  alignToDirection 1\n  rotationZEndRandom 9\n  rotationSameRandom 1\n"
                               "  fadeInFrames 8\n  fadeOutFrames 0\n  pathMode 2\n  targetZ -1\n"
                               "  targetPictureName \"goal\"\n";
    // Fields came in with different versions. One that a version lacks must keep its default, and
    // it must take no bytes from the record, or the fields after it would read wrong. The last
    // fields, pathMode to targetPictureName, are the same in all versions and so catch such a
    // shift.
    for (int version = 0; version <= 6; ++version) {
        ASSERT_TRUE(Load("header short version " + std::to_string(version) + "\nlibrary\n emitter \"e\"\n" + fields +
                         " end\nend"))
            << version;
        const CFlatEmitterData& e = *Data().GetEmitter("e");
        EXPECT_EQ(e.pictureName, "spark");
        // The default origin is 5, not 0. The default of inheritPosition further down is 2, so
        // neither field may simply be cleared when its version lacks it.
        EXPECT_EQ(e.pictureOrigin, version >= 1 ? 3 : 5) << version;
        EXPECT_EQ(e.emitShape, 2);
        EXPECT_EQ(e.lifeFrames, 4);
        // Reciprocals are worked out while loading: 1 / 4 = 0.25 here, 1 / 2 = 0.5 for the mass
        // and 1 / 8 = 0.125 for the fade-in.
        EXPECT_EQ(e.lifeFramesReciprocal, 0.25f);
        EXPECT_EQ(e.scaleStart, 1.5f);
        EXPECT_EQ(e.scaleStartRandom, version >= 1 ? 0.5f : 0.0f) << version;
        EXPECT_EQ(e.scaleSameRandom, version >= 6) << version;
        EXPECT_EQ(e.inheritPosition, version >= 3 ? 1 : 2) << version;
        EXPECT_EQ(e.inheritAlpha, version >= 2 ? 1 : 0) << version;
        EXPECT_EQ(e.inheritFlipY, version >= 2 ? 2 : 0) << version;
        EXPECT_EQ(e.speedRandomPercent, version >= 2 ? 10.0f : 0.0f) << version;
        EXPECT_TRUE(e.gravityOn);
        EXPECT_EQ(e.massReciprocal, 0.5f);
        // The text leaves the air resistance unset and gives 0 fade-out frames. Dividing by them
        // gives infinity and does not fail the load, so code that uses these reciprocals must
        // expect it.
        EXPECT_TRUE(std::isinf(e.airResistanceReciprocal)); // a zero divisor
        EXPECT_EQ(e.alignToDirection, version >= 2) << version;
        EXPECT_EQ(e.rotationZEndRandom, version >= 1 ? 9.0f : 0.0f) << version;
        EXPECT_EQ(e.rotationSameRandom, version >= 6) << version;
        EXPECT_EQ(e.fadeInFramesReciprocal, 0.125f);
        EXPECT_TRUE(std::isinf(e.fadeOutFramesReciprocal));
        EXPECT_EQ(e.pathMode, 2);
        EXPECT_EQ(e.targetZ, -1.0f);
        EXPECT_EQ(e.targetPictureName, "goal");
    }
    // Version 0 has only start and end of each scale group.
    ASSERT_TRUE(Load("header short version 0\nlibrary\n emitter \"e\"\n  scaleStart 1\n  scaleEnd 1\n"
                     "  scaleXStart 2\n  scaleXEnd 2\n  scaleYStart 3\n  scaleYEnd 3\n end\nend"));
    // The three groups hold 1, 2 and 3. If the reader also took random values from a version 0
    // record, the X and Y groups would get numbers that belong further on.
    const CFlatEmitterData& v0 = *Data().GetEmitter("e");
    EXPECT_EQ(v0.scaleXStart, 2.0f);
    EXPECT_EQ(v0.scaleYEnd, 3.0f);
    EXPECT_EQ(v0.scaleYEndRandom, 0.0f);

    // The string cases rest on how a name is stored: a four-byte length, then the bytes filled up
    // to a multiple of four. Cutting 1 byte takes part of the last name's padded bytes. Cutting 4
    // with that name empty takes its length field itself.
    const struct {
        const char* name;
        const char* options;
        const char* fields;
        bool loads;
    } cases[] = {
        {"a flag of 2 reads as false", "", "  gravityOn 2\n", true},
        {"a name of 5 bytes takes 8", "", "  pictureName \"abcde\"\n", true},
        {"a name field cut at its first zero byte", "", "  pictureName \"abc\\x00wxyz\"\n", true},
        {"one byte short of the last string", " cut 1", "  targetPictureName \"ab\"\n", false},
        {"no room for the last string's length", " cut 4", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(std::string("header short version 6\nlibrary\n emitter \"e\"") + c.options + "\n" + c.fields +
                       " end\nend"),
                  c.loads)
            << c.name;
    ASSERT_TRUE(Load("header short version 6\nlibrary\n emitter \"e\"\n  gravityOn 2\n  pictureName \"abc\\x00wxyz\"\n"
                     " end\nend"));
    // The loop only checks that such records load, so the values are checked here. The flag counts
    // as set for exactly 1, and the name stops at its zero byte although more bytes are stored.
    EXPECT_FALSE(Data().GetEmitter("e")->gravityOn);
    EXPECT_EQ(Data().GetEmitter("e")->pictureName, "abc");
    // Trailing bytes in the record are left alone.
    ASSERT_TRUE(Load("header short version 6\nlibrary\n record \"e\" kind 7 hex \"" +
                     [] {
                         // Compiles a file with just this emitter and cuts out the record's data,
                         // so that four extra bytes can be put behind it in a raw record of kind
                         // 7. The data starts at byte 68: 40 for the header chunk, 8 for the
                         // library's tag and size, 4 for the count, 8 for the padded name, 8 for
                         // kind and size. A longer name or an added chunk would move it.
                         std::vector<unsigned char> file;
                         std::string error;
                         flatc::CompileFlat("header short version 6\nlibrary\n emitter \"e\"\n end\nend", file, error);
                         std::string hex;
                         static const char digits[] = "0123456789abcdef";
                         // The record's data: after the chunk, count, name, kind and size fields.
                         for (std::size_t i = 40 + 8 + 4 + 8 + 8; i < file.size(); ++i)
                             hex += digits[file[i] >> 4], hex += digits[file[i] & 15];
                         return hex + "01020304";
                     }() +
                     "\"\nend"));
    EXPECT_EQ(Data().GetEmitter("e")->pictureOrigin, 5);
}

TEST_F(FlatFileTest, InfoTextIsBuiltOnce)
{
    // The numbers give easily checked lines: 640 / 6.4 = 100 pixels to a metre, and 12 keys from
    // frame 0 end at frame 11. The root sound layer of the main timeline does not add to the sound
    // count, which is 1.
    ASSERT_TRUE(Load("header short version 1 fps 30 stage 640 480 camera 10 metres 6.4 part 320 240\n"
                     "timeline\n layer \"g\" \"\" kind 3\n  key repeat 12\nend\n"
                     "library\n picture \"tex\" mip 1 png 100 30 alpha\n sound \"se\" bytes 4\nend"));
    const std::string expected = std::string("FPS\n > 30\n\n") + Sjis("ビューサイズ (px)\n > [640, 480]\n\n") +
        Sjis("カメラからの距離 (m)\n > 10.000000\n\n") + Sjis("１ｍのピクセル数\n > 100.000000\n\n") +
        Sjis("パーツとしてのサイズ (px)\n > [320, 240]\n\n") + Sjis("終了フレーム\n > 11\n\n") +
        Sjis("サウンド数\n > 1\n\n") + Sjis("テクスチャ数\n > 1枚 24.000000 kb\n\n") +
        Sjis(" >> tex [100 x 30]\n >> αマップあり ミップマップあり\n >> 24.000000 kb\n\n");
    EXPECT_EQ(Data().GetInfoText(), expected);
    // This second sound would raise the count in the text to 2 if it were built again. Whatever is
    // added after the first GetInfoText() call is missing from it.
    Data().AddSoundData("", "x", 1);
    EXPECT_EQ(Data().GetInfoText(), expected); // not built again
    // A sound of no bytes is refused and reported by the return value, not stored as an empty
    // sound.
    EXPECT_FALSE(Data().AddSoundData("empty", "", 0));
}

} // namespace
} // namespace partsengine
