/*
 * Checks the integer arithmetic that fits a view's picture into a client area: first the fitted
 * size alone, then point mapping both ways through ViewFit values written by hand, so the mapping
 * checks don't depend on the size computation.
 */
#include "render/graphics/view_fit.h"

#include <gtest/gtest.h>

namespace {

using kelp0::PixelSize;

TEST(ViewFitTest, FittedSizeScalesUpKeepingAspect)
{
    // Where the picture is scaled, the smaller ratio decides and fractions are dropped: 2048 x
    // 1000 gives 1000 / 768, so the width 1333.3 becomes 1333.
    const struct {
        PixelSize view, client, fitted;
    } cases[] = {
        {{1024, 768}, {1920, 1080}, {1440, 1080}},
        {{1024, 768}, {800, 600}, {1024, 768}},
        {{1024, 768}, {1024, 1000}, {1024, 768}},
        {{1024, 768}, {1280, 1200}, {1280, 960}},
        {{1024, 768}, {2048, 1000}, {1333, 1000}},
        {{1024, 768}, {1100, 700}, {933, 700}}, // larger one way, smaller the other: fitted inside
        {{1024, 768}, {900, 900}, {900, 675}},
        {{1024, 768}, {1024, 700}, {1024, 768}}, // no larger either way: cut, not shrunk
        {{0, 0}, {800, 600}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelp0::ComputeFittedSize(c.view, c.client), c.fitted) << c.client.width << "x" << c.client.height;
}

TEST(ViewFitTest, ClientAndViewPointsMapThroughTheFittedImage)
{
    const kelp0::ViewFit wide{{1024, 768}, {1920, 1080}, {1440, 1080}};
    EXPECT_EQ(kelp0::FittedImageOffset(wide), (PixelSize{240, 0}));
    int x = -1, y = -1;
    EXPECT_TRUE(kelp0::ClientToView(wide, 240, 0, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(kelp0::ClientToView(wide, 1679, 1079, x, y));
    EXPECT_EQ(x, 1023);
    EXPECT_EQ(y, 767);
    EXPECT_FALSE(kelp0::ClientToView(wide, 239, 500, x, y)); // black bar on the left
    // Rounding must go down, not towards zero: (239 - 240) * 1024 / 1440 is -0.71, and truncation
    // would give column 0, which lies inside the view.
    EXPECT_EQ(x, -1);                                        // a point outside still maps
    EXPECT_EQ(y, 355);
    EXPECT_FALSE(kelp0::ClientToView(wide, 1680, 500, x, y));
    EXPECT_EQ(x, 1024);
    // Dropped fractions make the round trip inexact: 240 + 1023 * 1440 / 1024 is 1678.6, so client
    // 1679 comes back as 1678.
    EXPECT_TRUE(kelp0::ViewToClient(wide, 1023, 767, x, y));
    EXPECT_EQ(x, 1678);
    EXPECT_EQ(y, 1078);

    // A client smaller than the view: the image is cut, not shrunk.
    const kelp0::ViewFit small{{1024, 768}, {800, 600}, {1024, 768}};
    EXPECT_TRUE(kelp0::ClientToView(small, 100, 100, x, y));
    EXPECT_EQ(x, 100);
    // False because 900 lies past the 800 wide client, though x is still written.
    EXPECT_FALSE(kelp0::ViewToClient(small, 900, 10, x, y));
    EXPECT_EQ(x, 900);

    // All sizes are zero, so there is no ratio to map with.
    const kelp0::ViewFit empty{};
    EXPECT_FALSE(kelp0::ClientToView(empty, 0, 0, x, y));
    EXPECT_FALSE(kelp0::ViewToClient(empty, 0, 0, x, y));
}

} // namespace
