#pragma once
#include "base/interfaces/i_graph_engine.h"

namespace testsupport {

// A device texture of fixed answers: made, coloured, of the size and alpha
// its fields hold. The fakes derived from it count references their own way
// and override what their tests watch.
class StubTexture : public ITexture {
public:
    bool CreateFromSurface(ISurface*, bool) override { return true; }
    void ReleaseTexture() override {}
    bool UpdateFromSurface() override { return true; }
    bool IsCreated() override { return true; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return alpha; }
    int GetTextureWidth() override { return width; }
    int GetTextureHeight() override { return height; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    bool SetToStage(int) override { return true; }

    bool alpha = true;
    int width = 1, height = 1;
};

} // namespace testsupport
