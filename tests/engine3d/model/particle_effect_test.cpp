#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/common/imemory.h"
#include "base/filesystem/file_ops.h"
#include "engine3d/model/particle_effect.h"
#include "tests/support/test_support.h"

namespace sealengine {
namespace {

TEST(ParticleEffectTest, LoadSaveAndSound)
{
    testsupport::TempFolder folder;
    auto* effect = new CParticleEffect("spark", folder.Join("spark.3de"));
    EXPECT_EQ(effect->GetName(), "spark");
    EXPECT_EQ(effect->GetLoadCount(), 0);
    EXPECT_EQ(effect->GetLoopStartFrame(), -1);
    EXPECT_EQ(effect->GetLoopEndFrame(), -1);

    const char text[] = "// no objects\r\n";
    EXPECT_FALSE(effect->Load(nullptr, 4));
    EXPECT_FALSE(effect->Load(text, -1));
    EXPECT_EQ(effect->GetLoadCount(), 0);
    ASSERT_TRUE(effect->Load(text, int(std::strlen(text))));
    ASSERT_TRUE(effect->Load(text, int(std::strlen(text))));
    EXPECT_EQ(effect->GetLoadCount(), 2);
    int first = -5, last = -5;
    ComputeParticleBounds(*effect, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);

    ASSERT_TRUE(CParticleEffect::Save(*effect));
    std::vector<unsigned char> saved;
    ASSERT_TRUE(filesystem::ReadFileToBuffer(folder.Join("spark.3de"), saved));
    EXPECT_TRUE(saved.empty());
    CParticleEffect elsewhere("x", folder.Join("missing/x.3de"));
    EXPECT_FALSE(CParticleEffect::Save(elsewhere));

    // The effect keeps its own reference of each sound and lets the old go.
    auto* a = new common::CIMemory;
    auto* b = new common::CIMemory;
    effect->SetSource(a, "a.wav");
    effect->SetSource(b, "b.wav");
    EXPECT_EQ(effect->GetSound(), b);
    EXPECT_EQ(effect->GetSoundName(), "b.wav");
    EXPECT_EQ(a->Release(), 0);
    effect->AddReference();
    effect->ReleaseReference();
    effect->ReleaseReference(); // frees the effect and its sound reference
    EXPECT_EQ(b->Release(), 0);
}

} // namespace
} // namespace sealengine
