#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Writes scene state images (a 3D layer's scene inside the parts save data)
// from plain values, decodes them back exactly as stored, reads and writes
// their text form, and makes a populated sample and damaged copies for
// fixtures. It writes the layout itself, apart from the engine's reader.
namespace sceneimage {

struct Tracker {
    std::int32_t mode = 0;
    std::array<float, 5> values{}; // frame, min, max, loop start, loop end
};

// The light parameter block: tag, version, values.
struct LightBlock {
    std::string tag = "LITP"; // 4 bytes
    std::int32_t version = 0;
    std::array<float, 41> values{};
};

struct Object {
    std::int32_t kind = 0;
    std::string name;
    std::array<float, 3> position{};
    // userVector (3), angleY, angleX, angleZ, scale (3)
    std::array<float, 9> transform{1, 0, 0, 0, 0, 0, 1, 1, 1};
    std::vector<std::array<float, 3>> corners = std::vector<std::array<float, 3>>(4);
    std::vector<std::array<float, 2>> uvs{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // mulColor (4), userColor (4), addColor (4), userValue, alpha, meshValue
    std::array<float, 15> colours{1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
    std::array<bool, 4> flags{true, false, false, true}; // visible, draw flags 0-2
    std::vector<std::int32_t> lineFlags{1, 1, 0};
    bool useSpeed = true;
    float reserved = 0;
    Tracker current, next;
    std::string motion, nextMotion;
    bool blendOn = false;
    bool userFlag1 = false;
    float blendWeight = 0;
    std::vector<std::int32_t> links = std::vector<std::int32_t>(16, -1);
    float frameRate = 30.0f;
    std::int32_t billboardFrames = 0;
    bool hasLight = false;
    LightBlock light;
    float buildParam = 0.1f;
    float motionParam = 0.5f;
    bool threadLoading = true;
    bool userFlag2 = false;
};

struct Slot {
    bool filled = false;
    Object object;
};

struct BackCG {
    std::string name;
    std::int32_t number = -1;
    float alpha = 1.0f;
    std::array<float, 3> position{};
    float sizeFactor = 1.0f;
    float scrollFactor = 1.0f;
    bool visible = true;
};

// Every field of the image in its order; defaults are a new scene's.
struct Scene {
    std::int32_t version = 0;
    std::vector<Slot> slots;
    bool listThreadLoading = true;
    std::array<float, 3> cameraPosition{};
    float yaw = 0, pitch = 0;
    bool depthOfField = false;
    std::array<float, 3> depthOfFieldValues{}; // focus distance, f-number, focal length
    std::int32_t shadowMode = 0, shadowFitting = 0;
    std::array<float, 3> sceneVector1{}, lightDirection{0, -1, 0}, sceneVector2{}, sceneVector3{1, 1, 1};
    float sceneValue1 = 0, shadowBias = 0.007f;
    std::int32_t shadowMapLevel = 2;
    std::vector<float> splitMargins = std::vector<float>(4, 0.0f);
    std::vector<float> splitSecond = std::vector<float>(4, 0.0f);
    std::vector<float> splitDepths{0.0f, 0.965f, 0.975f, 1.0f};
    float sceneFactor = 0.5f;
    std::int32_t fogValue = 0;
    float sceneValue2 = 1.0f, sceneValue3 = 10.0f;
    std::array<float, 4> sceneColour{1, 1, 1, 1};
    float softFogEdgeWidth = 1.0f, sceneFloat1 = 0.02f, sceneFloat2 = 0.0f;
    // As stored: the fourth pair value, then the first, second and third.
    std::array<float, 4> floatPairsAsStored{};
    std::int32_t projectionWidth = 800, projectionHeight = 600;
    std::array<float, 3> projectionValues{10.0f, 70.0f, 45.0f}; // near, far, field of view
    std::array<std::int32_t, 4> viewport{0, 0, 800, 600};
    std::int32_t drawMode = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> renderOptions{{0, 0}, {1, 1}, {2, 0}};
    // bump mode, switches 1-3, fog switch, specular, light map, soft fog edge, SSAO strength, switch 4
    std::array<std::int32_t, 10> switches{};
    std::int32_t textureReduction = 0, sceneCountValue = 1;
    LightBlock light;
    std::vector<float> ssao = std::vector<float>(9, 0.0f);
    std::vector<BackCG> backCG = std::vector<BackCG>(16);
    std::vector<float> fourValues = std::vector<float>(4, 0.0f);
    bool threadLoading = true;
    bool suspended = false;
};

// The image; `offsets` (when given) receives where each field first starts.
std::vector<unsigned char> Write(const Scene& scene, std::map<std::string, std::size_t>* offsets = nullptr);

// Decodes an image field by field as stored (no angle normalised); error
// says which field failed and at which byte. Any version is decoded.
bool Decode(const std::vector<unsigned char>& bytes, Scene& scene, std::string& error);

// Text form: one field a line, "<field> <values...>" in the image's order;
// a list line gives its count and the lines of its elements follow; texts
// are quoted with %XX for '"', '%' and control bytes; '#' lines are comments.
std::string FormatText(const Scene& scene);
bool ParseText(const std::string& text, Scene& scene, std::string& error);

// A populated scene: objects in slots 0 and 2 around an empty slot 1 (a
// model "Model\Cube" of kind 2 playing "walk", then "run" next, and a light
// object with its block), camera yaw -90 and pitch 725, render options
// {0: 0, 1: 1, 2: 0, 5: 7}, two back CG records, draw mode 1.
Scene Sample();

// A damaged copy of an image: "version-1", "cut-backcg" (ends inside the
// back CG records), "cut-object" (ends inside slot 0's record),
// "huge-slots", "negative-slots", "huge-corners" (slot 0), "huge-list" and
// "negative-list" (the split depth list), "huge-options", "huge-backcg",
// "yaw-1e30", "pitch-inf". False for an unknown kind or an image that lacks
// what the kind damages.
bool Damage(const std::string& kind, const std::vector<unsigned char>& image, std::vector<unsigned char>& out);
const std::vector<std::string>& DamageKinds();

} // namespace sceneimage
