#pragma once
// The sprite engine with a small CG archive and the test font, and the
// services a part's sprites are made with. Without gtest, so that the fuzz
// targets and the seed writer run the sprites as the tests do.
#include <memory>

namespace partsengine {
struct PartsServices;
class CProjection;
} // namespace partsengine

namespace testsupport {

class SpriteRecordRig {
public:
    // The CGs: "cg" 16 x 12 with its thumbnail, "frame1" to "frame3", "gauge",
    // "num0" to "num9". The font is the fixed test font. The 3D layers bind
    // through the 3D engine's stand-in plug-ins while the rig lives.
    SpriteRecordRig();
    ~SpriteRecordRig();
    SpriteRecordRig(const SpriteRecordRig&) = delete;
    SpriteRecordRig& operator=(const SpriteRecordRig&) = delete;

    // Whether the CG manager and the sprite engine started.
    bool Started() const;
    const partsengine::PartsServices& Services() const;
    const partsengine::CProjection& Projection() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace testsupport
