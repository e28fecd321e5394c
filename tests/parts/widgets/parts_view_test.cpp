// The plain parts view's own members on the engine: the kinds of its slots,
// the focus, the edges of a state's picture, and the text, construction and
// flat animation members that reach a slot's sprite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/flat/flat_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "render/sprites/sprite.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/parts_harness.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

using Log = std::vector<std::string>;

TEST(PartsView, StateKindsFocusAndThePictureEdges)
{
    partstest::EngineHarness h;
    CGUIComponent* part = h.MakeCGPart(1, 100, 50, 40, 20);
    CGUIPartsView* v = part->GetPartsView();
    v->Parts().GetTextSprite(2);
    v->Parts().GetConstructionSprite(3);
    const struct {
        int state, kind;
    } kinds[] = {{0, kCGSprite}, {1, kCGSprite}, {2, kTextSprite}, {3, kConstructionSprite}, {4, 0}, {-1, 0}};
    for (const auto& c : kinds)
        EXPECT_EQ(v->GetStateType(c.state), c.kind) << c.state;

    // Focus: event 18 under the part's number, and the mark set.
    EXPECT_FALSE(v->HasFocus());
    v->SetFocus();
    EXPECT_TRUE(v->HasFocus());
    EXPECT_EQ(h.Drain(), (Log{"1:18()"}));

    // Edges: a CG is placed by the origin mode; a slot with nothing to show
    // gives the part's position; a slot outside the four gives 0.
    CGUIComponent* parent = h.stack().FindComponent(2);
    parent->Model().x = 7;
    parent->Model().y = 3;
    part->SetParent(2);
    part->Model().originMode = 5;
    const struct {
        int state;
        float left, top;
    } edges[] = {{1, 107 - 20, 53 - 10}, {3, 107, 53}, {0, 107, 53}, {4, 0, 0}, {-1, 0, 0}};
    for (const auto& c : edges) {
        EXPECT_EQ(v->GetLeft(c.state), c.left) << c.state;
        EXPECT_EQ(v->GetTop(c.state), c.top) << c.state;
    }
}

TEST(PartsView, TheEdgeGettersDoNotShowAPartItsConditionHides)
{
    // A part shown with the message window, hidden with it: asking where it
    // is must not show it again until the next frame.
    partstest::EngineHarness h;
    CGUIComponent* part = h.MakeCGPart(1, 10, 20, 40, 20);
    part->Model().messageWindowLink = true;
    h.Frame({}, 16, false);
    ASSERT_NE(h.SlotSprite(part, 1), nullptr);
    EXPECT_FALSE(h.SlotSprite(part, 1)->show);
    EXPECT_EQ(part->GetPartsView()->GetLeft(1), 10.0f);
    EXPECT_EQ(part->GetPartsView()->GetTop(1), 20.0f);
    EXPECT_FALSE(h.SlotSprite(part, 1)->show);
    h.Frame({}, 16, true);
    EXPECT_TRUE(h.SlotSprite(part, 1)->show);
}

TEST(PartsView, TextHighlightsAndConstructionStepsReachTheSlotsSprite)
{
    partstest::EngineHarness h;
    h.AddCG("pic", 8, 6);
    CGUIPartsView* v = h.stack().FindComponent(1)->MakePartsView();

    // The same text rebuilds nothing; another replaces the whole text.
    EXPECT_TRUE(v->SetText(1, "ab\ncd"));
    CTextSprite* text = v->Parts().GetTextSprite(1);
    EXPECT_EQ(text->GetText(), "ab\ncd");
    text->ClearDirty();
    EXPECT_TRUE(v->SetText(1, "ab\ncd"));
    EXPECT_FALSE(text->IsDirty());
    EXPECT_TRUE(v->SetText(1, "x"));
    EXPECT_EQ(text->GetText(), "x");
    EXPECT_TRUE(text->IsDirty());
    v->AddTextHighlight(1, 0, 1, 1, 2, 3);
    v->AddTextHighlight(1, 1, 1, 4, 5, 6);
    ASSERT_EQ(text->GetHighlights().size(), 2u);
    text->ClearDirty();
    v->ClearTextHighlights(1);
    EXPECT_TRUE(text->GetHighlights().empty());
    EXPECT_TRUE(text->IsDirty());

    using P = CConstructionProcess;
    EXPECT_TRUE(v->AddGradationProcess(2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    EXPECT_TRUE(v->AddCopyCGPartProcess(2, "pic", 1, 2, 3, 4, 5, 6, 7, 8, 1));
    EXPECT_FALSE(v->AddCopyCGPartProcess(2, "missing", 0, 0, 1, 1, 0, 0, 1, 1, 0));
    const std::vector<P>& steps = v->Parts().GetConstructionSprite(2)->processes;
    ASSERT_EQ(steps.size(), 2u);
    const auto words = [](const P& s, std::initializer_list<P::Word> which) {
        std::vector<int> out{s.Kind()};
        for (P::Word w : which)
            out.push_back(s.values[w]);
        return out;
    };
    EXPECT_EQ(words(steps[0], {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kEndRed, P::kEndBlue}),
              (std::vector<int>{9, 1, 2, 3, 4, 5, 8, 10}));
    EXPECT_EQ(steps[1].Kind(), 12);
    EXPECT_EQ(steps[1].cgName, "pic");

    // Slots outside the four: nothing, and false.
    for (int state : {-1, 4}) {
        EXPECT_FALSE(v->SetText(state, "t"));
        v->ClearTextHighlights(state);
        EXPECT_FALSE(v->AddGradationProcess(state, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0));
        EXPECT_FALSE(v->AddCopyCGPartProcess(state, "pic", 0, 0, 1, 1, 0, 0, 1, 1, 0));
    }
}

std::string FlatFile(const std::string& text)
{
    std::vector<unsigned char> file;
    std::string error;
    EXPECT_TRUE(flatc::CompileFlat(text, file, error)) << error;
    return {file.begin(), file.end()};
}

TEST(PartsView, FlatFramesAreSoughtBackAtOnceAndPlayedForwardAtTheNextUpdate)
{
    partstest::EngineHarness h;
    // One picture layer over frames 0 to 9.
    const char anim[] = "header short fps 30 part 64 64 draworder 1\ntimeline\n"
                        " layer \"a\" \"pic\" kind 3\n  key pos 10 10 repeat 10\nend\n"
                        "library\n picture \"pic\" png 8 8\nend";
    const std::string file = FlatFile(anim);
    h.sprites.WriteFile("codeFlat.qvk", [&] {
        const std::string archive = qvktest::Archive({{"anim", file}});
        return std::vector<unsigned char>(archive.begin(), archive.end());
    }());
    h.engine().Flat().Init();
    CGUIComponent* part = h.stack().FindComponent(1);
    CGUIPartsView* v = part->MakePartsView();
    CFlatSprite* flat = v->Parts().GetFlatSprite(1);
    ASSERT_TRUE(flat->SetFlatName("anim", &h.engine().Flat()));
    CFlatLayerView* root = flat->GetView()->GetRootView();
    ASSERT_NE(root, nullptr);
    const int end = root->GetTimeLine()->GetEndFrame();
    ASSERT_GT(end, 5);
    flat->GetView()->paused = true; // only the requests move it
    // A new animation asked for a frame before its first update shows that frame.
    EXPECT_TRUE(v->SetFlatFrame(1, 2));
    h.Frame({}, 0);
    EXPECT_EQ(root->GetCurrentFrame(), 2);
    const int start = root->GetCurrentFrame();

    EXPECT_TRUE(v->SetFlatFrame(1, start + 4));
    EXPECT_EQ(root->GetCurrentFrame(), start); // not before the update
    h.Frame({}, 0);
    EXPECT_EQ(root->GetCurrentFrame(), start + 4);
    EXPECT_FALSE(v->IsFlatAtEnd(1));
    EXPECT_TRUE(v->SetFlatFrame(1, start + 1));
    EXPECT_EQ(root->GetCurrentFrame(), start + 1); // at once
    h.Frame({}, 0);
    EXPECT_EQ(root->GetCurrentFrame(), start + 1); // and shown from there
    EXPECT_TRUE(v->SetFlatFrame(1, end));
    h.Frame({}, 0);
    EXPECT_EQ(root->GetCurrentFrame(), end);
    EXPECT_TRUE(v->IsFlatAtEnd(1));
    // Sought back, then asked for a later frame before the update: that
    // frame, and no further on the next update.
    EXPECT_TRUE(v->SetFlatFrame(1, start + 1));
    EXPECT_TRUE(v->SetFlatFrame(1, start + 3));
    h.Frame({}, 0);
    EXPECT_EQ(root->GetCurrentFrame(), start + 3);
    h.Frame({}, 0);
    EXPECT_EQ(root->GetCurrentFrame(), start + 3);
    EXPECT_EQ(v->GetFlatInfoText(1), flat->GetInfoText());
    EXPECT_FALSE(v->GetFlatInfoText(1).empty());

    // Its animation let go: not at an end, no frame to go to, no text.
    ASSERT_TRUE(flat->SetFlatName("", &h.engine().Flat()));
    EXPECT_FALSE(v->IsFlatAtEnd(1));
    EXPECT_FALSE(v->SetFlatFrame(1, 0));
    EXPECT_EQ(v->GetFlatInfoText(1), "");
}

} // namespace
} // namespace partsengine
