#pragma once
#include <memory>
#include <vector>

#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/screen_sprite.h"

namespace sealengine {

// What the glare, brightness and bloom frames hold: render targets, a screen
// sprite and a list of pass records. No step creates or draws them; the scene
// view only releases them with its device objects.
class CPostFrameStore {
public:
    struct Record {
        int target = 0;   // index into the targets
        float weight = 0; // the pass's share
    };

    CPostFrameStore() = default;
    virtual ~CPostFrameStore() { Release(); }
    CPostFrameStore(const CPostFrameStore&) = delete;
    CPostFrameStore& operator=(const CPostFrameStore&) = delete;

    void Release()
    {
        records_.clear();
        sprite_.Release();
        targets_.clear();
    }
    bool IsEmpty() const { return targets_.empty() && records_.empty() && !sprite_.IsCreated(); }

private:
    std::vector<std::unique_ptr<CRenderTarget>> targets_;
    CSprite sprite_;
    std::vector<Record> records_;
};

} // namespace sealengine
