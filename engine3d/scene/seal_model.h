#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/vector_math.h"
#include "engine3d/model/camera.h"
#include "engine3d/model/detect_map.h"
#include "engine3d/scene/back_cg_model.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/scene_debug_mode.h"

namespace thread {
class CWorkerThreadManager;
}

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace sealengine {

class CLightParamList;
class CResourceManager;

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 800;
    int height = 600;
};

// Every per-scene setting the view and the renderer read, set and read back
// by the script library one by one. Defaults are a new scene's.
struct SceneSettings {
    bool depthOfField = false;
    float focusDistance = 0;
    float fNumber = 0;
    float focalLength = 0; // millimetres
    int shadowMode = 0;    // 0 off
    int shadowFitting = 0;
    math::Vector3 sceneVector1{0, 0, 0};
    math::Vector3 shadowLightDirection{0, -1, 0};
    math::Vector3 sceneVector2{0, 0, 0};
    math::Vector3 sceneVector3{1, 1, 1};
    float sceneValue1 = 0.0f;
    float shadowBias = 0.007f;
    int shadowMapLevel = 2; // map size 4096 >> level
    std::vector<float> splitValues1 = std::vector<float>(4, 0.0f);
    std::vector<float> splitValues2 = std::vector<float>(4, 0.0f);
    std::vector<float> splitDepths{0.0f, 0.965f, 0.975f, 1.0f};
    float sceneFactor = 0.5f;
    int fogValue = 0; // counts only while fogSwitch is on
    float sceneValue2 = 1.0f;
    float sceneValue3 = 10.0f;
    std::array<float, 4> sceneColor{1, 1, 1, 1};
    float softFogEdgeWidth = 1.0f;
    float sceneFloat1 = 0.02f;
    float sceneFloat2 = 0.0f;
    std::array<float, 4> sceneFloatPairs{0, 0, 0, 0};
    // Option 0 edge pass, 1 lighting, 2 off-screen scene target; a missing
    // key counts as 0.
    std::map<int, int> renderOptions{{0, 0}, {1, 1}, {2, 0}};
    int bumpMode = 0;
    int sceneSwitch1 = 0;
    int sceneSwitch2 = 0;
    int sceneSwitch3 = 0;
    int fogSwitch = 0;
    int specularValue = 0;
    int lightMapValue = 0;
    int softFogEdgeValue = 0;
    int ssaoStrength = 0; // above 0 turns SSAO on
    int sceneSwitch4 = 0;
    CDebugMode debugSettings; // not saved
    int textureReduction = 0;
    int sceneCountValue = 1;
    // 0-2 the SSAO colour, 3-8 the SSAO frame's parameters.
    std::vector<float> ssaoValues = std::vector<float>(9, 0.0f);
    std::vector<float> fourValues = std::vector<float>(4, 0.0f);
};

// The device-independent state of one scene: camera, projection, viewport,
// draw mode, settings, light parameters, back CG and the scene's objects.
class CSealModel {
public:
    explicit CSealModel(thread::CWorkerThreadManager* worker);
    virtual ~CSealModel();
    CSealModel(const CSealModel&) = delete;
    CSealModel& operator=(const CSealModel&) = delete;

    // Waits for the worker, empties the scene, viewport (0, 0, 800, 600),
    // projection (800, 600, 10, 70, 45 degrees), light parameters reset.
    bool Init();
    // Lets go of the scene's objects (waiting for their pending loads), then
    // of the floor map once the rebuilds their going posted have run.
    void Clear();
    // A new object in the lowest free slot, placing its floors in this
    // scene's map; its slot number, or -1.
    std::int32_t NewInstance() { return instances.AddInstance(&detection); }

    // Advances every object by the frame time (times the speed for those
    // that ask for it).
    void Update(int frameTime, int speed);
    // How many updates ran and the milliseconds they advanced in all.
    int UpdateCount() const { return updates_; }
    long long AdvancedTime() const { return advanced_; }

    int GetDrawMode() const { return drawMode_; }
    void SetDrawMode(int mode) { drawMode_ = mode; }
    void SetThreadLoading(bool on) { instances.SetLoadingMode(on); }

    // True while any object has a load pending.
    bool IsLoading() const { return instances.IsLoading(); }

    // Screen pixels to world: the points where the pixel's ray meets the
    // near and far planes. False outside the viewport or when the view or
    // projection cannot be inverted.
    bool ScreenToWorldRay(float x, float y, math::Vector3& nearPoint, math::Vector3& farPoint) const;
    // The pixel ray against an object's height grid, the depth measured by
    // the camera. False, hit untouched, without a ray or an object; false
    // and hit (0, 0, 0) for an object without polygon data.
    bool PickInstance(int instance, float x, float y, math::Vector3& hit) const;
    // World to pixel; false outside the view pyramid or the screen.
    bool WorldToScreen(const math::Vector3& point, int& x, int& y) const;

    // The model's part of the scene state image: every saved member in a
    // fixed order. Writing fails only for a light list or an object that
    // cannot be written; reading stops at the first field the image cannot
    // supply, the members read before it keeping their new values.
    bool WriteState(fileimage::CFileImageMaker& image) const;
    bool ReadState(fileimage::CFileImageAnalyser& image);

    CLightParamList& LightParams() { return *lightParams_.Get(); }
    const CLightParamList& LightParams() const { return *lightParams_.Get(); }

    CCamera camera;
    CProjection projection;
    Viewport viewport;
    SceneSettings settings;
    CBackCGModel backCG;
    // Declared before the objects: they hold its address until they go.
    C2DDetection detection;
    CInstanceList instances;

private:
    thread::CWorkerThreadManager* worker_;
    RefPtr<CLightParamList> lightParams_;
    int drawMode_ = 0;
    int updates_ = 0;
    long long advanced_ = 0;
};

} // namespace sealengine
