#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"

namespace sealengine {

// One texture of a material: a file relative to the ".pol" file's folder.
// Types the engine uses: 1 colour map, 6 alpha merged into it, 7 light map,
// 8 normal map, 11 second image merged into the normal map.
class CPOLTexture {
public:
    virtual ~CPOLTexture() = default;

    std::string fileName;
    std::int32_t type = 0;
    float param1 = 1.0f; // both 1.0 in files before version 3
    float param2 = 1.0f;
};

// A material; it owns its sub-materials.
class CPOLMaterial {
public:
    CPOLMaterial() = default;
    virtual ~CPOLMaterial();
    CPOLMaterial(const CPOLMaterial&) = delete;
    CPOLMaterial& operator=(const CPOLMaterial&) = delete;

    std::string name;
    bool container = false; // has, or may have, sub-materials
    std::vector<CPOLTexture> textures;
    std::vector<CPOLMaterial*> subMaterials;
};

struct POLInfluence {
    std::int32_t boneId = 0;
    std::int32_t boneIndex = -1; // of the bone with that id, -1 when none
    float weight = 0.0f;
};

struct POLVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f; // scaled
    std::vector<POLInfluence> influences;
};

struct POLFace {
    std::int32_t vertexIndices[3] = {};
    // All three sets index the object's one UV list; 0 where the file has none.
    std::int32_t uvIndices1[3] = {};
    std::int32_t uvIndices2[3] = {};
    std::int32_t uvIndices3[3] = {};
    std::uint32_t colours[3] = {}; // alpha 24-31, red 16-23, green 8-15, blue 0-7
    std::uint8_t cornerBytes[3] = {};
    float normals[3][3] = {}; // per corner x, y, z; not scaled
    std::int32_t subMaterialId = 0;
    float lowestY = 0.0f; // sort key
};

struct POLObject {
    std::string name;
    std::int32_t materialIndex = -1; // into the top-level materials
    std::vector<POLVertex> vertices;
    // UV set 1's pairs, then set 2's, then set 3's.
    std::vector<float> uvs; // u, v, u, v, ...
    std::vector<POLFace> faces;
    bool hasUV2 = false;
    bool hasSecondMaterial = false; // UV set 3 and corner bytes both present
};

struct POLBone {
    std::string name;
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
    float position[3] = {};                       // scaled
};

// Reads one ".pol" model image (versions 0 to 5) into plain records; a
// short-lived reader that the polygon data copies from.
class CPOLData {
public:
    CPOLData() = default;
    virtual ~CPOLData();
    CPOLData(const CPOLData&) = delete;
    CPOLData& operator=(const CPOLData&) = delete;

    // Clears, then reads the whole image. False on any fault; the lists then
    // hold what was read before it. Only an unbound vertex in a model with
    // bones is reported.
    bool Load(const void* image, std::size_t size);

    // Appends the vertex's resolved bone indices and weights to the lists.
    bool GetVertex(int object, int vertex, float& x, float& y, float& z, std::vector<std::int32_t>& boneIndices,
                   std::vector<float>& weights) const;
    bool GetFace(int object, int face, std::int32_t (&vertexIndices)[3], std::int32_t (&uvIndices1)[3],
                 std::int32_t (&uvIndices2)[3], std::int32_t (&uvIndices3)[3], std::uint32_t (&colours)[3],
                 std::uint8_t (&cornerBytes)[3], float (&normals)[3][3], std::int32_t& subMaterialId) const;
    // rotation x, y, z, w; parent as a bone index (-1 when none).
    bool GetBone(int bone, float (&rotation)[4], float (&position)[3], std::int32_t& parentIndex,
                 std::string& name) const;
    // Index of the first bone with the id, -1 when none.
    std::int32_t FindBoneIndex(std::int32_t id) const;

    // Three float32; false when fewer than 12 bytes remain.
    static bool ReadVector3(fileimage::CFileImageAnalyser& reader, float& x, float& y, float& z);

    float scale = 1.0f;
    std::int32_t version = -1;
    std::vector<CPOLMaterial*> materials;
    std::vector<POLObject> objects;
    std::vector<POLBone> bones;

private:
    void Clear();
};

} // namespace sealengine
