/*
 * Compares two ways of placing a flat, unturned quad and demands equal floats, not close ones. For
 * each child key, a matrix already composed with one parent key is copied, and the copies take the
 * child through Compose and ComposeFlat. The full result then projects the corners through
 * ProjectSpriteCorners, while the short one uses corners that a Quad has prepared once from the
 * projection. CanComposeFlat has to be asked first, since the short way covers only some keys.
 */
#include <gtest/gtest.h>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/sprites/sprite_plane.h"
#include "parts/sprites/geometry.h"

namespace partsengine {
namespace {

RefPtr<CFlatKeyDataGraphic> NewKey() { return RefPtr<CFlatKeyDataGraphic>::Adopt(new CFlatKeyDataGraphic); }

// The particles' short composition must give Compose's matrix exactly (a
// zero may differ in sign only), and their corners projected from a quad
// back-mapped once the sprites' own corners: kept outputs depend on it.
TEST(FlatKeyMatrix, FlatCompositionMatchesFullComposition)
{
    CProjection projection(1024, 768);
    projection.SetFieldOfView(1024, 768, 30);
    struct Case {
        float posX, posY, scaleX, scaleY, rotZ;
        int pivotX, pivotY;
    };
    // The keys mix fractions, negative and large positions, tiny scales, angles on both sides of
    // zero and pivots, because rounding differs most easily there.
    const Case cases[] = {
        {0, 0, 1, 1, 0, 0, 0},          {317.5f, 222.25f, 0.75f, 1.5f, 0, 0, 0}, {-40, 900, 1, 1, 33.3f, 0, 0},
        {12, 34, 0.5f, 0.25f, -270, 2, 2}, {500, 380, 2, 2, 179.9f, -3, 7},     {1e4f, -1e4f, 1e-3f, 3, 45, 100, 0},
    };
    auto parentKey = NewKey();
    CFlatKeyDataGraphic& parent = *parentKey.Get();
    parent.posX = 500;
    parent.posY = 380;
    parent.rotZ = 17;
    parent.scaleX = 1.25f;
    parent.alpha = 200;
    // The flip is on the parent, which is composed the full way, so the short form must carry it
    // over. A flip on the child key itself is refused, as checked at the end.
    parent.flipH = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotZ);
        auto key = NewKey();
        CFlatKeyDataGraphic& k = *key.Get();
        k.posX = c.posX;
        k.posY = c.posY;
        k.scaleX = c.scaleX;
        k.scaleY = c.scaleY;
        k.rotZ = c.rotZ;
        k.pivotX = c.pivotX;
        k.pivotY = c.pivotY;
        k.alpha = 128;
        CFlatKeyDataGraphicMatrix base(&projection);
        base.Compose(parent);
        ASSERT_TRUE(base.CanComposeFlat(k));
        // ComposeFlat gets the pivot as a ready offset: the x and y of the translation row of a
        // matrix that moves by minus the pivot, with scale 1 and no turn.
        const math::Matrix4 pivot =
            MakeProjectedSpriteMatrix(&projection, -float(c.pivotX), -float(c.pivotY), 1, 1, 0, 0, 0);
        const float pivotPlane[2] = {pivot(3, 0), pivot(3, 1)};
        CFlatKeyDataGraphicMatrix full = base, flat = base;
        full.Compose(k);
        flat.ComposeFlat(k, pivotPlane);
        // Exact comparison is meant, and it treats 0 and -0 as equal, so the sign of a zero may
        // differ.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(full.matrix(r, col), flat.matrix(r, col)) << r << "," << col;
        EXPECT_EQ(full.alpha, flat.alpha);
        EXPECT_EQ(full.flipH, flat.flipH);
        // The corners back-mapped once project as the sprites' own projection does.
        const float corners[4][2] = {{-2, -3}, {6, -3}, {-2, 5}, {6, 5}};
        float expected[4][4];
        ProjectSpriteCorners(full.matrix, corners, 4, 0, 0, projection, expected);
        sprite_plane::Quad quad;
        quad.Prepare(projection, corners);
        for (int i = 0; i < 4; ++i) {
            float clip[4], out[4];
            sprite_plane::ProjectPlanePoint(projection, quad.plane[i], flat.matrix, clip);
            sprite_plane::PlaceCorner(projection, clip, 0.0f, 0.0f, out);
            for (int v = 0; v < 4; ++v)
                EXPECT_EQ(out[v], expected[i][v]) << "corner " << i << ", " << v;
        }
    }
    // Keys the short form does not cover go the full way.
    CFlatKeyDataGraphicMatrix m(&projection);
    // Each key breaks one condition only: a turn out of the plane, or a flip.
    auto turned = NewKey(), flipped = NewKey();
    turned->rotX = 10;
    flipped->flipV = true;
    EXPECT_FALSE(m.CanComposeFlat(*turned.Get()));
    EXPECT_FALSE(m.CanComposeFlat(*flipped.Get()));
    EXPECT_FALSE(CFlatKeyDataGraphicMatrix(nullptr).CanComposeFlat(*parentKey.Get()));
}

} // namespace
} // namespace partsengine
