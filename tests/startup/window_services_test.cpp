// The small services of the window and the main system, on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/component/ref_counted.h"
#include "startup/main_system_tools.h"
#include "startup/window_input_string.h"

namespace {

// The scheme is matched without regard to case and needs both slashes, so "http:/x" is refused.
TEST(OpenWebTest, OnlyHttpAndHttpsAreWebAddresses)
{
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://example.com/", true},
        {"HTTP://EXAMPLE.COM", true},
        {"https://x", true},
        {"HtTpS://x", true},
        {"http:/x", false},
        {"file:///etc/passwd", false},
        {"ftp://x", false},
        {"", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelp0::IsWebAddress(c.address), c.web) << c.address;
}

TEST(OpenWebTest, DocumentsMustBeExistingHtmlFiles)
{
    kelp0::LOpenWeb web;
    EXPECT_EQ(web.OpenHtmlDocument(nullptr), 0);
    EXPECT_EQ(web.OpenHtmlDocument("\\nowhere\\manual.txt"), 0);
    EXPECT_EQ(web.OpenHtmlDocument("\\nowhere\\index.HTML"), 0); // the right suffix, but no such file
}

// Global because a finaliser reports from its destructor; the test clears it before use.
std::vector<int> g_released;

class Finaliser : public CRefCounted<IInterface> {
public:
    explicit Finaliser(int id) : id_(id) {}
    ~Finaliser() override { g_released.push_back(id_); }

private:
    int id_;
};

TEST(SetCallbackTest, FinalisersRunInOrderOnceAndDropDoesNotRunThem)
{
    g_released.clear();
    kelp0::CSetCallback callbacks;
    // The list takes over these objects: running the finalisers destroys them, which logs their
    // ids. A null is accepted and logs nothing, and a second run finds nothing left to do.
    callbacks.AddFinalizer(new Finaliser(1));
    callbacks.AddFinalizer(new Finaliser(2));
    callbacks.AddFinalizer(nullptr);
    callbacks.CallFinalizers();
    EXPECT_EQ(g_released, (std::vector<int>{1, 2}));
    callbacks.CallFinalizers();
    EXPECT_EQ(g_released.size(), 2u);

    // This one lives on the stack, so the extra reference keeps a release by the list from
    // deleting it. Its own id is logged only when the test ends, after the last check.
    Finaliser kept(3);
    kept.AddRef();
    callbacks.AddFinalizer(&kept);
    callbacks.Drop();
    EXPECT_EQ(g_released.size(), 2u);
}

TEST(InputStringTest, ANewTransformMovesAPlacedComposition)
{
    kelp0::CInputString input;
    input.SetCompositionPos(100, 50);
    EXPECT_EQ(input.GetAppliedX(), 100);
    // The position set earlier is converted again: 100 * 2 + 10 = 210 and 50 * 1.5 + 20 = 95. The
    // font height below takes the factor 2, so 20 becomes 40.
    input.SetTransform(10, 20, 2.0f, 1.5f);
    EXPECT_EQ(input.GetAppliedX(), 210);
    EXPECT_EQ(input.GetAppliedY(), 95);
    input.SetCompositionFont("Gothic", 20, 400);
    EXPECT_EQ(input.GetAppliedFontHeight(), 40);
}

} // namespace
