// The ".pol" model image read into plain records (versions 0 to 5): materials,
// objects with their vertices, UV sets, faces and bone influences, and the
// bones. Every count is checked against the bytes left before anything is
// sized, and nested material records are walked without recursion.
//
// Sections, each opened by its marker line "// [name]":
//   [sizes]     the least bytes of each list's entry; colours, sort keys
//   [materials] the reader: the header, textures, flat and nested materials
//   [objects]   object records: vertices, UV sets, faces, trailers
//   [order]     faces by height; at most four influences a vertex
//   [bones]     bones, their bindings checked and resolved
//   [records]   what was read, and one vertex, face or bone by index
#include "engine3d/model/pol_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine3d/foundation/error_report.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

// [sizes] The least bytes of each list's entry; colours, sort keys.
namespace {

// The smallest number of bytes one entry of each list takes in the file, so
// that a count is checked against what is left before anything is sized: a
// huge count fails at once instead of reserving gigabytes.
constexpr std::size_t kFlatMaterialBytes = 1 + 4 + 4;       // name, texture count, sub-material count
constexpr std::size_t kSubMaterialBytes = 1 + 4;            // name, texture count
constexpr std::size_t kMaterialRecordBytes = 1 + 4 + 4 + 4; // name, flag, texture count, child count
constexpr std::size_t kUVPairBytes = 8;
constexpr std::size_t kBoneBytes = 1 + 4 + 4 + 12 + 16;
constexpr std::size_t kSlotBytes = 4;

constexpr int kMaxInfluences = 4;

constexpr const char kUnboundVertexMessage[] =
    "ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれていました\n\nオブジェクト名 = [%s]";

// A colour component of the float files: 0 to 1 scaled to a byte, truncated.
// Values outside (and NaN) are held to the byte's range rather than spill
// into the neighbouring components.
std::uint32_t ColourByte(float component)
{
    const float scaled = component * 255.0f;
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(scaled);
}

// NaN sorts as the smallest value, so the orders below stay strict.
float SortKey(float value) { return std::isnan(value) ? -std::numeric_limits<float>::infinity() : value; }

// [materials] The reader: the header, textures, flat and nested materials.
class CPOLReader {
public:
    CPOLReader(const void* image, std::size_t size, CPOLData& data) : in_(image, size), data_(data) {}

    bool Read()
    {
        std::string magic;
        if (!in_.ReadString(magic) || magic != "POL")
            return false;
        std::int32_t version = 0;
        if (!in_.ReadInt(version) || version < 0 || version > 5)
            return false;
        data_.version = version_ = version;

        if (!(version_ >= 4 ? ReadRecursiveMaterials() : ReadFlatMaterials()))
            return false;
        if (!ReadObjectSlots() || !ReadBones())
            return false;
        if (!data_.bones.empty() && !CheckBindings())
            return false;
        ResolveBones();
        return true;
    }

private:
    // A count of zero or less is an empty list; one that cannot fit in the
    // bytes left fails.
    bool ReadCount(std::size_t entryBytes, std::int32_t& count)
    {
        if (!in_.ReadInt(count))
            return false;
        if (count < 0)
            count = 0;
        return static_cast<std::size_t>(count) <= in_.GetRemaining() / entryBytes;
    }

    std::size_t TextureBytes() const { return 1 + 4 + (version_ >= 3 ? 8 : 0); }

    bool ReadTextures(CPOLMaterial& material)
    {
        std::int32_t count = 0;
        if (!ReadCount(TextureBytes(), count))
            return false;
        material.textures.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            CPOLTexture& texture = material.textures.emplace_back();
            if (!in_.ReadString(texture.fileName) || !in_.ReadInt(texture.type))
                return false;
            if (version_ >= 3 && (!in_.ReadFloat(texture.param1) || !in_.ReadFloat(texture.param2)))
                return false;
        }
        return true;
    }

    bool ReadFlatMaterials()
    {
        std::int32_t count = 0;
        if (!ReadCount(kFlatMaterialBytes, count))
            return false;
        data_.materials.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            auto* material = new CPOLMaterial;
            data_.materials.push_back(material);
            if (!in_.ReadString(material->name) || !ReadTextures(*material))
                return false;
            std::int32_t stored = 0;
            if (!in_.ReadInt(stored))
                return false;
            material->container = stored != 0;
            std::int32_t subCount = std::max(stored, 0);
            if (static_cast<std::size_t>(subCount) > in_.GetRemaining() / kSubMaterialBytes)
                return false;
            material->subMaterials.reserve(subCount);
            for (std::int32_t s = 0; s < subCount; ++s) {
                auto* sub = new CPOLMaterial;
                material->subMaterials.push_back(sub);
                if (!in_.ReadString(sub->name) || !ReadTextures(*sub))
                    return false;
            }
        }
        return true;
    }

    // Reads one material record without its children into list; answers the
    // material and its child count.
    bool ReadMaterialRecord(std::vector<CPOLMaterial*>& list, CPOLMaterial*& material, std::int32_t& children)
    {
        material = new CPOLMaterial;
        list.push_back(material);
        std::int32_t container = 0;
        if (!in_.ReadString(material->name) || !in_.ReadInt(container))
            return false;
        material->container = container != 0;
        return ReadTextures(*material) && ReadCount(kMaterialRecordBytes, children);
    }

    // Records nest without bound in the file: walked with a stack of our own
    // so that deep nesting cannot exhaust the thread's stack.
    bool ReadRecursiveMaterials()
    {
        std::int32_t count = 0;
        if (!ReadCount(kMaterialRecordBytes, count))
            return false;
        data_.materials.reserve(count);
        struct Open {
            CPOLMaterial* material;
            std::int32_t left;
        };
        std::vector<Open> open;
        for (std::int32_t i = 0; i < count; ++i) {
            CPOLMaterial* material = nullptr;
            std::int32_t children = 0;
            if (!ReadMaterialRecord(data_.materials, material, children))
                return false;
            if (children > 0)
                open.push_back({material, children});
            while (!open.empty()) {
                Open& top = open.back();
                if (top.left == 0) {
                    open.pop_back();
                    continue;
                }
                --top.left;
                CPOLMaterial* parent = top.material;
                if (!ReadMaterialRecord(parent->subMaterials, material, children))
                    return false;
                if (children > 0)
                    open.push_back({material, children});
            }
        }
        return true;
    }

    // [objects] Object records: vertices, UV sets, faces, trailers.

    // The least bytes of an object record with empty lists.
    std::size_t ObjectRecordBytes() const
    {
        return 1 + 4 + 4 + 4 + (version_ >= 1 ? 4 : 0) + (version_ >= 3 ? 4 : 0) + 4 + (version_ >= 2 ? 4 : 0) +
            (version_ >= 3 ? 4 : 0) + 4;
    }

    bool ReadObjectSlots()
    {
        std::int32_t count = 0;
        if (!ReadCount(kSlotBytes, count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t marker = 0;
            if (!in_.ReadInt(marker))
                return false;
            if (marker == -1)
                continue;
            if (marker != 0)
                return false;
            if (!ReadObject(data_.objects.emplace_back()))
                return false;
            if (version_ <= 1 && !ReadTrailer())
                return false;
        }
        return true;
    }

    // Versions 0 and 1 follow each object with records that are read in full and dropped.
    bool ReadTrailer()
    {
        std::int32_t one = 0;
        if (!in_.ReadInt(one) || one != 1)
            return false;
        std::int32_t count = 0;
        if (!ReadCount(4 + ObjectRecordBytes(), count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t zero = 0;
            if (!in_.ReadInt(zero) || zero != 0)
                return false;
            POLObject dropped;
            if (!ReadObject(dropped))
                return false;
        }
        return true;
    }

    bool ReadInfluenceField(std::int32_t& value)
    {
        if (version_ <= 1)
            return in_.ReadInt(value);
        std::int16_t narrow = 0;
        if (!in_.ReadShort(narrow))
            return false;
        value = narrow;
        return true;
    }

    bool ReadVertex(POLVertex& vertex)
    {
        if (!CPOLData::ReadVector3(in_, vertex.x, vertex.y, vertex.z))
            return false;
        vertex.x *= data_.scale;
        vertex.y *= data_.scale;
        vertex.z *= data_.scale;
        std::int32_t count = 0;
        if (!ReadInfluenceField(count))
            return false;
        count = std::max(count, 0);
        const std::size_t influenceBytes = version_ <= 1 ? 8 : 6;
        if (static_cast<std::size_t>(count) > in_.GetRemaining() / influenceBytes)
            return false;
        vertex.influences.resize(count);
        float sum = 0.0f;
        for (POLInfluence& influence : vertex.influences) {
            if (!ReadInfluenceField(influence.boneId) || !in_.ReadFloat(influence.weight))
                return false;
            sum += influence.weight;
        }
        if (count > 0 && (sum < 0.95f || sum > 1.05f) && sum > 0.0f)
            for (POLInfluence& influence : vertex.influences)
                influence.weight /= sum;
        return true;
    }

    bool ReadUVSet(POLObject& object, std::int32_t& count)
    {
        if (!ReadCount(kUVPairBytes, count))
            return false;
        object.uvs.reserve(object.uvs.size() + 2 * static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            float u = 0.0f, v = 0.0f;
            if (!in_.ReadFloat(u) || !in_.ReadFloat(v))
                return false;
            object.uvs.push_back(u);
            object.uvs.push_back(v);
        }
        return true;
    }

    bool ReadByteTable(std::vector<std::uint8_t>& table)
    {
        std::int32_t count = 0;
        if (!ReadCount(1, count))
            return false;
        table.resize(count);
        return in_.ReadBytes(table.data(), table.size());
    }

    bool ReadIndices(std::int32_t (&indices)[3])
    {
        return in_.ReadInt(indices[0]) && in_.ReadInt(indices[1]) && in_.ReadInt(indices[2]);
    }

    static bool InTable(std::int32_t index, std::size_t size)
    {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    }

    bool ReadObject(POLObject& object)
    {
        if (!in_.ReadString(object.name) || !in_.ReadInt(object.materialIndex))
            return false;

        std::int32_t vertexCount = 0;
        if (!ReadCount(12 + (version_ <= 1 ? 4 : 2), vertexCount))
            return false;
        object.vertices.resize(vertexCount);
        for (POLVertex& vertex : object.vertices)
            if (!ReadVertex(vertex))
                return false;

        std::int32_t uv1 = 0, uv2 = 0, uv3 = 0;
        if (!ReadUVSet(object, uv1))
            return false;
        if (version_ >= 1 && !ReadUVSet(object, uv2))
            return false;
        if (version_ >= 3 && !ReadUVSet(object, uv3))
            return false;
        object.hasUV2 = uv2 > 0;

        std::int32_t colourCount = 0;
        if (!ReadCount(version_ <= 1 ? 12 : 4, colourCount))
            return false;
        std::vector<std::uint32_t> colours(colourCount);
        for (std::uint32_t& colour : colours) {
            if (version_ <= 1) {
                float red = 0.0f, green = 0.0f, blue = 0.0f;
                if (!in_.ReadFloat(red) || !in_.ReadFloat(green) || !in_.ReadFloat(blue))
                    return false;
                colour = 0xFF000000u | ColourByte(red) << 16 | ColourByte(green) << 8 | ColourByte(blue);
            } else if (!in_.ReadU32(colour)) {
                return false;
            }
        }
        std::vector<std::uint8_t> alphas, corners;
        if (version_ >= 2 && !ReadByteTable(alphas))
            return false;
        if (version_ >= 3 && !ReadByteTable(corners))
            return false;
        object.hasSecondMaterial = uv3 > 0 && !corners.empty();

        const std::size_t faceBytes = 12 * (3 + (uv2 > 0) + (uv3 > 0) + !alphas.empty() + !corners.empty()) + 36 + 4;
        std::int32_t faceCount = 0;
        if (!ReadCount(faceBytes, faceCount))
            return false;
        object.faces.resize(faceCount);
        for (POLFace& face : object.faces) {
            if (!ReadIndices(face.vertexIndices) || !ReadIndices(face.uvIndices1))
                return false;
            if (uv2 > 0 && !ReadIndices(face.uvIndices2))
                return false;
            if (uv3 > 0 && !ReadIndices(face.uvIndices3))
                return false;
            std::int32_t colourIndices[3];
            if (!ReadIndices(colourIndices))
                return false;
            for (int c = 0; c < 3; ++c) {
                if (colours.empty())
                    face.colours[c] = 0xFFFFFFFFu;
                else if (InTable(colourIndices[c], colours.size()))
                    face.colours[c] = colours[colourIndices[c]];
                else
                    return false;
            }
            if (!alphas.empty()) {
                std::int32_t alphaIndices[3];
                if (!ReadIndices(alphaIndices))
                    return false;
                for (int c = 0; c < 3; ++c) {
                    if (!InTable(alphaIndices[c], alphas.size()))
                        return false;
                    face.colours[c] = (face.colours[c] & 0x00FFFFFFu) | std::uint32_t(alphas[alphaIndices[c]]) << 24;
                }
            }
            if (!corners.empty()) {
                std::int32_t cornerIndices[3];
                if (!ReadIndices(cornerIndices))
                    return false;
                for (int c = 0; c < 3; ++c) {
                    if (!InTable(cornerIndices[c], corners.size()))
                        return false;
                    face.cornerBytes[c] = corners[cornerIndices[c]];
                }
            }
            for (auto& normal : face.normals)
                if (!CPOLData::ReadVector3(in_, normal[0], normal[1], normal[2]))
                    return false;
            if (!in_.ReadInt(face.subMaterialId))
                return false;
        }

        SortFaces(object);
        LimitInfluences(object);
        return true;
    }

    // [order] Faces by height; at most four influences a vertex.

    // Faces by the lowest Y of their vertices; equal keys keep the file's
    // order. A vertex index outside the object is left to the polygon data
    // to refuse and never used here: such a corner adds nothing to the key,
    // and a face with no valid corner gets 0.
    static void SortFaces(POLObject& object)
    {
        const std::size_t vertexCount = object.vertices.size();
        for (POLFace& face : object.faces) {
            bool any = false;
            float lowest = 0.0f;
            for (std::int32_t index : face.vertexIndices) {
                if (!InTable(index, vertexCount))
                    continue;
                const float y = object.vertices[index].y;
                if (!any || SortKey(y) < SortKey(lowest))
                    lowest = y;
                any = true;
            }
            face.lowestY = lowest;
        }
        // The keys are sorted with the faces' places, then the faces are
        // moved once: large faces are not shuffled through the sort.
        if (std::is_sorted(object.faces.begin(), object.faces.end(),
                           [](const POLFace& a, const POLFace& b) { return SortKey(a.lowestY) < SortKey(b.lowestY); }))
            return;
        std::vector<std::pair<float, std::size_t>> order(object.faces.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = {SortKey(object.faces[i].lowestY), i};
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<POLFace> sorted;
        sorted.reserve(order.size());
        for (const auto& entry : order)
            sorted.push_back(object.faces[entry.second]);
        object.faces.swap(sorted);
    }

    // At most four influences per vertex: the heaviest (stable among equal
    // weights), scaled to sum to 1.
    static void LimitInfluences(POLObject& object)
    {
        for (POLVertex& vertex : object.vertices) {
            auto& influences = vertex.influences;
            if (influences.size() <= kMaxInfluences)
                continue;
            std::stable_sort(influences.begin(), influences.end(), [](const POLInfluence& a, const POLInfluence& b) {
                return SortKey(a.weight) > SortKey(b.weight);
            });
            influences.resize(kMaxInfluences);
            float sum = 0.0f;
            for (const POLInfluence& influence : influences)
                sum += influence.weight;
            if (sum > 0.0f)
                for (POLInfluence& influence : influences)
                    influence.weight /= sum;
        }
    }

    // [bones] Bones, their bindings checked and resolved.
    bool ReadBones()
    {
        std::int32_t count = 0;
        if (!ReadCount(kBoneBytes, count))
            return false;
        data_.bones.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            POLBone& bone = data_.bones.emplace_back();
            if (!in_.ReadString(bone.name) || !in_.ReadInt(bone.id) || !in_.ReadInt(bone.parentId))
                return false;
            if (!CPOLData::ReadVector3(in_, bone.position[0], bone.position[1], bone.position[2]))
                return false;
            for (float& p : bone.position)
                p *= data_.scale;
            float w = 0.0f;
            if (!in_.ReadFloat(w) || !in_.ReadFloat(bone.rotation[0]) || !in_.ReadFloat(bone.rotation[1]) ||
                !in_.ReadFloat(bone.rotation[2]))
                return false;
            bone.rotation[3] = w;
        }
        return true;
    }

    bool CheckBindings()
    {
        for (const POLObject& object : data_.objects)
            for (const POLVertex& vertex : object.vertices)
                if (vertex.influences.empty())
                    return ReportSealEngineError(Sjis(kUnboundVertexMessage), object.name.c_str());
        return true;
    }

    // As FindBoneIndex for every influence, with one table instead of a scan each.
    void ResolveBones()
    {
        std::unordered_map<std::int32_t, std::int32_t> indexById;
        for (std::size_t i = 0; i < data_.bones.size(); ++i)
            indexById.emplace(data_.bones[i].id, static_cast<std::int32_t>(i));
        for (POLObject& object : data_.objects)
            for (POLVertex& vertex : object.vertices)
                for (POLInfluence& influence : vertex.influences) {
                    const auto found = indexById.find(influence.boneId);
                    influence.boneIndex = found == indexById.end() ? -1 : found->second;
                }
    }

    fileimage::CFileImageAnalyser in_;
    CPOLData& data_;
    std::int32_t version_ = 0;
};

// [records] What was read, and one vertex, face or bone by index.
template <class T>
bool InList(int index, const std::vector<T>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

} // namespace

CPOLMaterial::~CPOLMaterial()
{
    // Sub-materials nest as deep as a file makes them: freed from a list of
    // our own, not by recursion.
    std::vector<CPOLMaterial*> pending = std::move(subMaterials);
    while (!pending.empty()) {
        CPOLMaterial* material = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), material->subMaterials.begin(), material->subMaterials.end());
        material->subMaterials.clear();
        delete material;
    }
}

CPOLData::~CPOLData() { Clear(); }

void CPOLData::Clear()
{
    for (CPOLMaterial* material : materials)
        delete material;
    materials.clear();
    objects.clear();
    bones.clear();
}

bool CPOLData::Load(const void* image, std::size_t size)
{
    Clear();
    return CPOLReader(image, size, *this).Read();
}

bool CPOLData::ReadVector3(fileimage::CFileImageAnalyser& reader, float& x, float& y, float& z)
{
    if (reader.GetRemaining() < 12)
        return false;
    return reader.ReadFloat(x) && reader.ReadFloat(y) && reader.ReadFloat(z);
}

bool CPOLData::GetVertex(int object, int vertex, float& x, float& y, float& z, std::vector<std::int32_t>& boneIndices,
                         std::vector<float>& weights) const
{
    if (!InList(object, objects) || !InList(vertex, objects[object].vertices))
        return false;
    const POLVertex& v = objects[object].vertices[vertex];
    x = v.x;
    y = v.y;
    z = v.z;
    for (const POLInfluence& influence : v.influences) {
        boneIndices.push_back(influence.boneIndex);
        weights.push_back(influence.weight);
    }
    return true;
}

bool CPOLData::GetFace(int object, int face, std::int32_t (&vertexIndices)[3], std::int32_t (&uvIndices1)[3],
                       std::int32_t (&uvIndices2)[3], std::int32_t (&uvIndices3)[3], std::uint32_t (&colours)[3],
                       std::uint8_t (&cornerBytes)[3], float (&normals)[3][3], std::int32_t& subMaterialId) const
{
    if (!InList(object, objects) || !InList(face, objects[object].faces))
        return false;
    const POLFace& f = objects[object].faces[face];
    for (int c = 0; c < 3; ++c) {
        vertexIndices[c] = f.vertexIndices[c];
        uvIndices1[c] = f.uvIndices1[c];
        uvIndices2[c] = f.uvIndices2[c];
        uvIndices3[c] = f.uvIndices3[c];
        colours[c] = f.colours[c];
        cornerBytes[c] = f.cornerBytes[c];
        for (int k = 0; k < 3; ++k)
            normals[c][k] = f.normals[c][k];
    }
    subMaterialId = f.subMaterialId;
    return true;
}

bool CPOLData::GetBone(int bone, float (&rotation)[4], float (&position)[3], std::int32_t& parentIndex,
                       std::string& name) const
{
    if (!InList(bone, bones))
        return false;
    const POLBone& b = bones[bone];
    for (int k = 0; k < 4; ++k)
        rotation[k] = b.rotation[k];
    for (int k = 0; k < 3; ++k)
        position[k] = b.position[k];
    parentIndex = FindBoneIndex(b.parentId);
    name = b.name;
    return true;
}

std::int32_t CPOLData::FindBoneIndex(std::int32_t id) const
{
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].id == id)
            return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace sealengine
