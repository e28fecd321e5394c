#pragma once
#include "base/interfaces/change_num_to_surface.h"
#include "base/interfaces/interface.h"

class ISurface;

namespace chipmunk {

class CSactModel;

// Sprite pictures by number for draw plug-in libraries, registered with the
// draw plug-in registry. Counted; the engine holds the first reference and
// hands over its sprite model, which lives as long as the engine.
class CGetSurface final : public IChangeNumToISurface2, public IInterface {
public:
    explicit CGetSurface(CSactModel* model) : model_(model) {}
    int AddRef() override { return ++refs_; }
    int Release() override;
    ISurface* GetSurface(int spriteNumber) override;
    ISurface* GetSurfaceNoCopy(int spriteNumber) override;
    // The engine is going: a plug-in still holding the service gets no pictures.
    void Forget() { model_ = nullptr; }

private:
    ~CGetSurface() override = default;

    int refs_ = 1;
    CSactModel* model_;
};

} // namespace chipmunk
