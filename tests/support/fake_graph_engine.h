/*
 * Stands in for the graphics engine by answering from public fields and logging what it is told. A
 * test sets the capability fields and the maker hooks first, hands the engine to the code under
 * test, then reads the logs. Blend, depth, alpha-test and lighting settings go to stateCalls at
 * all times, while events takes its entries only while recordEvents is set, so that clears, resets
 * and state changes can be compared in one sequence. Calls without a field or log behind them just
 * answer a constant.
 */
#pragma once
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/interfaces/i_graph_engine.h"

namespace testsupport {

// A graphics engine without a device behind it, for code that only holds
// one, asks what it supports and registers listeners. Creates nothing.
class FakeGraphEngine : public IGraphEngine {
public:
    // The count starts at 1 for the test's own reference. Reaching 0 deletes nothing, so the test
    // owns the object and can compare refs before and after to find a reference not given back.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    // Assigns and answers at once: with canCreateDevice false the call fails and also clears a
    // hasDevice that was true.
    bool CreateDevice() override { return (hasDevice = canCreateDevice); }
    bool HasDevice() override { return hasDevice; }
    bool SetViewSize(int, int) override { return true; }
    int GetViewWidth() override { return 0; }
    int GetViewHeight() override { return 0; }
    bool IsTextureReduction() override { return true; }
    float GetTextureScale() override { return 1.0f; }
    bool AddListener(IDXPlugin* listener) override
    {
        // A listener is held once; a second registration answers false and leaves the list as it
        // was.
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            return false;
        listeners.push_back(listener);
        return true;
    }
    bool RemoveListener(IDXPlugin* listener) override
    {
        // Removing a listener that was not registered changes nothing and still answers true.
        std::erase(listeners, listener);
        return true;
    }
    IDepthSurface* CreateDepthSurface() override { return nullptr; }
    // Each maker runs anew at every call, so the hook decides whether callers share an object or
    // get one each. The depth surface has no hook and is null in every case.
    IIndexBuffer* CreateIndexBuffer() override { return makeIndexBuffer ? makeIndexBuffer() : nullptr; }
    IPixelShader* CreatePixelShader() override { return makePixelShader ? makePixelShader() : nullptr; }
    IRenderTexture* CreateRenderTexture() override { return makeRenderTexture ? makeRenderTexture() : nullptr; }
    ITexture* CreateTexture() override { return makeTexture ? makeTexture() : nullptr; }
    IVertexBuffer* CreateVertexBuffer() override { return makeVertexBuffer ? makeVertexBuffer() : nullptr; }
    IVertexShader* CreateVertexShader() override { return makeVertexShader ? makeVertexShader() : nullptr; }
    IViewport* CreateViewport() override { return makeViewport ? makeViewport() : nullptr; }
    // Only the surface reaches the hook. The two int pointers are not written, so a caller keeps
    // whatever values it put there.
    ITexture* GetCachedTexture(ISurface* surface, bool, int, int*, int*) override
    {
        return cachedTexture ? cachedTexture(surface) : nullptr;
    }
    bool ClearTarget(std::uint32_t) override { return true; }
    bool ClearTargetAndDepth(std::uint32_t colour, float depth) override
    {
        clears.push_back({colour, depth});
        // Record returns nothing, so the comma operator supplies the true; the same form serves
        // the other one-line setters that log.
        return Record("clear"), true;
    }
    bool ClearDepth(float) override { return true; }
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    bool Present() override { return true; }
    bool CaptureFrame(ISurface*) override { return true; }
    // Refuses exactly one kind. As refusedFormat starts at 0, kind 0 is refused until a test sets
    // another value.
    bool IsRenderTextureFormatSupported(int kind) override { return kind != refusedFormat; }
    int GetMultisampleKind() override { return 0; }
    bool IsMultisampleSupported(int) override { return true; }
    bool SupportsShaderModel2() override { return shaderModel2; }
    bool SupportsShaderModel3() override { return shaderModel3; }
    bool SupportsAnisotropicFilter() override { return anisotropic; }
    int GetMaxAnisotropy() override { return maxAnisotropy; }
    bool UsesHalfPixelOffset() override { return true; }
    void ResetStates() override { Record("reset"); }
    bool SetSpriteShader(bool, int, bool, std::uint32_t colour, std::uint32_t, bool, float, float, float, float, float,
                         float, int, int) override
    {
        // Of all the arguments only the first colour is kept; the second one and the rest leave no
        // trace.
        spriteShaderColours.push_back(colour);
        return true;
    }
    bool SetFixedFunctionSprite(bool, bool, bool) override { return true; }
    bool SetTextureFilter(int stage, int kind, bool mipmaps) override
    {
        // Shares one list with the clamp call, so their relative order shows: filter kind 2 with
        // mipmaps on stage 0 gives {0, 2, 1}, and clamping that stage then adds {0, -1, 1}.
        samplerCalls.push_back({stage, kind, mipmaps ? 1 : 0});
        return true;
    }
    bool SetTextureClamp(int stage, bool clamp) override
    {
        samplerCalls.push_back({stage, -1, clamp ? 1 : 0});
        return true;
    }
    bool SetBlendMode(int mode) override
    {
        // Blend changes go to both logs: to events for their order among clears and resets, and to
        // stateCalls for their order among depth and alpha-test settings.
        Record("blend " + std::to_string(mode));
        return Note("blend " + std::to_string(mode));
    }
    bool SetAlphaTest(bool on, int reference) override
    {
        // The bool prints as a digit, so switching the test on with reference 128 logs "alpha test
        // 1 128".
        return Note("alpha test " + std::to_string(on) + " " + std::to_string(reference));
    }
    // The leading 0 or 1 tells colour from alpha in the shared list: kind 4 on stage 1 is {0, 1,
    // 4} here and {1, 1, 4} from SetAlphaOperation.
    bool SetColorOperation(int stage, int kind) override { return stageOps.push_back({0, stage, kind}), true; }
    bool SetAlphaOperation(int stage, int kind) override { return stageOps.push_back({1, stage, kind}), true; }
    bool SetZEnable(bool on) override { return Note("z " + std::to_string(on)); }
    bool SetZWriteEnable(bool on) override { return Note("z write " + std::to_string(on)); }
    bool SetColorWriteEnable(bool on) override { return Record(on ? "colour on" : "colour off"), true; }
    bool SetLighting(bool on) override { return Note("lighting " + std::to_string(on)); }
    bool SetWireframe(bool) override { return true; }
    bool SetTextureFactor(std::uint32_t colour) override { return textureFactors.push_back(colour), true; }
    bool SetCullMode(int mode) override { return Record("cull " + std::to_string(mode)), true; }
    bool SetWorldMatrix(const float*) override { return true; }
    bool SetViewMatrix(const float*) override { return true; }
    bool SetProjectionMatrix(const float*) override { return true; }
    int GetUsedMemory() override { return 0; }
    void SetMipmapColoring(bool) override {}
    bool IsMipmapColoring() override { return true; }
    void CollectGarbage() override {}

    int refs = 1;
    bool hasDevice = true;
    bool canCreateDevice = true;
    bool shaderModel2 = true;
    bool shaderModel3 = true;
    bool anisotropic = true;
    int maxAnisotropy = 0;
    int refusedFormat = 0; // a render-target format kind the device refuses
    std::vector<IDXPlugin*> listeners;
    // Shader objects for callers that make them (null without a maker).
    std::function<IVertexShader*()> makeVertexShader;
    std::function<IPixelShader*()> makePixelShader;
    std::function<ITexture*()> makeTexture;
    std::function<IRenderTexture*()> makeRenderTexture;
    std::function<IViewport*()> makeViewport;
    std::function<IIndexBuffer*()> makeIndexBuffer;
    // Colour and depth of every ClearTargetAndDepth.
    std::vector<std::pair<std::uint32_t, float>> clears;
    // Clears, state resets, blend, cull and colour-write changes in order,
    // while recordEvents is set; fakes made by a test may add their own.
    bool recordEvents = false;
    // Never cleared here: a test that wants only one frame's events empties it between frames.
    std::vector<std::string> events;
    // Public so that fakes built by the maker hooks can put their own entries, such as draws, in
    // sequence with the engine's.
    void Record(const std::string& event)
    {
        if (recordEvents)
            events.push_back(event);
    }
    // Sampler settings in order: stage, filter kind (-1 for the clamp call), mipmaps or clamp.
    std::vector<std::array<int, 3>> samplerCalls;
    // Vertex buffers and cached textures for callers that draw (null without a hook).
    std::function<IVertexBuffer*()> makeVertexBuffer;
    std::function<ITexture*(ISurface*)> cachedTexture;
    // Blend, alpha-test, depth and lighting settings in order, as "blend 1", "z 0", ...
    std::vector<std::string> stateCalls;
    // Stage operations in order: 0 colour or 1 alpha, stage, kind; and texture factors.
    std::vector<std::array<int, 3>> stageOps;
    std::vector<std::uint32_t> textureFactors;
    // The colour of every sprite-shader setting, in order.
    std::vector<std::uint32_t> spriteShaderColours;

private:
    // Unlike Record, logs without regard to recordEvents, and answers true so that a setter can
    // return it directly.
    bool Note(std::string call)
    {
        stateCalls.push_back(std::move(call));
        return true;
    }
};

} // namespace testsupport
