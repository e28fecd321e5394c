#pragma once

class IGraphEngine;

namespace sealengine {

// The scenes' shared shaders. Until the shader archive is read, loading only
// checks that the device can run shaders at all.
class CShaderManager {
public:
    CShaderManager(IGraphEngine* engine, bool development) : engine_(engine), development_(development) {}
    virtual ~CShaderManager() = default;
    CShaderManager(const CShaderManager&) = delete;
    CShaderManager& operator=(const CShaderManager&) = delete;

    // False without a device or when it lacks shader model 2.0.
    bool LoadArchive();
    bool IsDevelopment() const { return development_; }

private:
    IGraphEngine* engine_;
    bool development_;
};

} // namespace sealengine
