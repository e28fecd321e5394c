#pragma once

class IGraphEngine;

namespace sealengine {

class CBackCGModel;
class CGameTextureManager;

// The back CG pictures behind the scene. It shows none yet: build and draw
// answer true.
class CBackCGView {
public:
    void SetGameTextures(CGameTextureManager* textures) { textures_ = textures; }
    bool Build(const CBackCGModel&, IGraphEngine*, int, int) { return true; }
    bool Draw(IGraphEngine*) { return ++draws_, true; }
    void Release() {}
    int GetDrawCount() const { return draws_; }
    CGameTextureManager* GetGameTextures() const { return textures_; }

private:
    CGameTextureManager* textures_ = nullptr;
    int draws_ = 0;
};

} // namespace sealengine
