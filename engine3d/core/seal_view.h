#pragma once

class IGraphEngine;

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CSealModel;
class CShaderManager;
class CSoundManager;

// What a scene draws with the device. It draws nothing yet: build and draw
// answer true.
class CSealView {
public:
    CSealView(CSoundManager* sounds, thread::CWorkerThreadManager* worker, CShaderManager* shaders)
        : sounds_(sounds), worker_(worker), shaders_(shaders)
    {}
    virtual ~CSealView() = default;
    CSealView(const CSealView&) = delete;
    CSealView& operator=(const CSealView&) = delete;

    bool Init(IGraphEngine* engine, CSealModel* model);
    void SetThreadLoading(bool on) { threadLoading_ = on; }
    bool IsBuilding() const { return false; }
    bool Build(int frameTime);
    bool Draw();
    // The graphics engine is going: every device object goes with it.
    void ReleaseDeviceObjects();

private:
    CSoundManager* sounds_;
    thread::CWorkerThreadManager* worker_;
    CShaderManager* shaders_;
    IGraphEngine* engine_ = nullptr;
    CSealModel* model_ = nullptr;
    bool threadLoading_ = true;
};

} // namespace sealengine
