#include "tests/support/sprite_record_rig.h"

#include <string>

#include "tests/support/seal_engine_rig.h"
#include "parts/core/component_list.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/surface_factory.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_engine_fixture.h"

namespace testsupport {

struct SpriteRecordRig::State {
    // Declared first and so destroyed last, after the wrappers that point at its components.
    SpriteEngineFixture fixture;
    partsengine::CSpriteEngineWrapper sprites;
    partsengine::CSurfaceFactory surfaces;
    partsengine::CGraph graph;
    partsengine::PartsServices services;
    partsengine::CProjection projection{1024, 768};
    SealEngineRig plugins;
    bool started = false;
};

SpriteRecordRig::SpriteRecordRig() : state_(std::make_unique<State>())
{
    SpriteEngineFixture& f = state_->fixture;
    // No colour is given, so the pixels are the fixture's pattern. The thumbnail is a quarter of
    // the CG each way: 16 x 12 becomes 4 x 3.
    f.AddCG({"cg", 16, 12}).AddCG({platform::text::Sjis("サムネ／cg"), 4, 3}).AddCG({"gauge", 20, 4});
    for (int i = 1; i <= 3; ++i)
        f.AddCG({"frame" + std::to_string(i), 6, 6});
    for (int i = 0; i <= 9; ++i)
        f.AddCG({"num" + std::to_string(i), 5, 7});
    // Written before Start, into the folder the engine uses, under the code name of the fixture's
    // own main system.
    WriteFixedFontPack(platform::fs::ToNativePath(f.UserDataFolder()), "game.dat");
    state_->started = f.Start();
    state_->surfaces.Set(GetSurfaceFactoryComponent());
    state_->graph.Set(GetGraphComponent());
    state_->services.sprites = &state_->sprites;
    state_->services.spriteSurfaces = &state_->surfaces;
    state_->services.spriteGraph = &state_->graph;
    partsengine::C3DLayerSprite::SetPlugins(&state_->plugins);
}

// The plug-in list is held by a static of the sprite class, so it is cleared before state_
// destroys the list.
SpriteRecordRig::~SpriteRecordRig() { partsengine::C3DLayerSprite::SetPlugins(nullptr); }

bool SpriteRecordRig::Started() const { return state_->started; }

const partsengine::PartsServices& SpriteRecordRig::Services() const { return state_->services; }

const partsengine::CProjection& SpriteRecordRig::Projection() const { return state_->projection; }

} // namespace testsupport
