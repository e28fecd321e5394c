/*
 * Builds small models in memory, has them written out as bytes for a chosen version, loads those
 * bytes and checks what comes out. Where a test needs bytes that no model describes, it patches
 * them at a known offset or writes them by hand. Versions 0 to 5 differ in layout, so many checks
 * loop over them or pick versions on either side of a change. Messages shown during a load collect
 * in the fixture's capture, which lets a test tell a silent failure from a reported one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes/byte_writer.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/pol_data.h"
#include "tests/support/seal_error_capture.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

bool Load(CPOLData& data, const Bytes& bytes) { return data.Load(bytes.data(), bytes.size()); }

// One object with the given vertices and a face over the first three.
polfile::Model OneObject(std::int32_t version, std::vector<polfile::Vertex> vertices)
{
    polfile::Model model;
    model.version = version;
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "body";
    o.vertices = std::move(vertices);
    // v[0] is left at its default of 0, which makes the face 0, 1, 2. The caller has to pass at
    // least three vertices for these to be in range.
    o.faces.emplace_back().v[1] = 1;
    o.faces[0].v[2] = 2;
    return model;
}

std::vector<polfile::Vertex> Plain(int count)
{
    // Gives (0, 0, 0), (1, 1, 0), (2, 2, 0) and so on, none bound to a bone. A model that has
    // bones refuses them unless the test adds influences.
    std::vector<polfile::Vertex> vertices;
    for (int i = 0; i < count; ++i)
        vertices.push_back({float(i), float(i), 0, {}});
    return vertices;
}

// The reporter shows at once on this thread; every text is kept.
class POLDataTest : public testing::Test {
protected:
    testsupport::SealErrorCapture boxes;
};

TEST_F(POLDataTest, EveryVersionReadsTheCube)
{
    for (std::int32_t version = 0; version <= 5; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        CPOLData data;
        data.scale = 0.5f;
        ASSERT_TRUE(Load(data, polfile::Write(polfile::Cube(version))));
        EXPECT_EQ(data.version, version);

        ASSERT_EQ(data.materials.size(), 1u);
        const CPOLMaterial& m = *data.materials[0];
        EXPECT_EQ(m.name, "cube");
        EXPECT_TRUE(m.container);
        ASSERT_EQ(m.textures.size(), 1u);
        EXPECT_EQ(m.textures[0].fileName, "cube.png");
        EXPECT_EQ(m.textures[0].type, 1);
        ASSERT_EQ(m.subMaterials.size(), 1u);
        const CPOLMaterial& sub = *m.subMaterials[0];
        EXPECT_EQ(sub.name, "cube-normal");
        EXPECT_FALSE(sub.container);
        ASSERT_EQ(sub.textures.size(), 1u);
        EXPECT_EQ(sub.textures[0].type, 8);
        // The parameters are in the file from version 3 on.
        EXPECT_EQ(sub.textures[0].param1, version >= 3 ? 0.5f : 1.0f);
        EXPECT_EQ(sub.textures[0].param2, version >= 3 ? 2.0f : 1.0f);

        // The trailer record of versions 0 and 1 is read and dropped.
        ASSERT_EQ(data.objects.size(), 1u);
        const POLObject& o = data.objects[0];
        EXPECT_EQ(o.name, "cube");
        EXPECT_EQ(o.materialIndex, 0);
        ASSERT_EQ(o.vertices.size(), 8u);
        EXPECT_EQ(o.vertices[7].x, 0.5f); // scaled
        EXPECT_EQ(o.vertices[0].y, -0.5f);
        EXPECT_EQ(o.faces.size(), 12u);
        EXPECT_EQ(o.uvs.size(), 8u + (version >= 1 ? 2 : 0) + (version >= 3 ? 2 : 0));
        EXPECT_EQ(o.hasUV2, version >= 1);
        EXPECT_EQ(o.hasSecondMaterial, version >= 3);

        std::vector<std::int32_t> bones;
        std::vector<float> weights;
        float x, y, z;
        ASSERT_TRUE(data.GetVertex(0, 3, x, y, z, bones, weights));
        EXPECT_EQ(bones, std::vector<std::int32_t>{0});
        EXPECT_EQ(weights, std::vector<float>{1.0f});

        std::int32_t v[3], uv1[3], uv2[3], uv3[3], sub3;
        std::uint32_t colours[3];
        std::uint8_t corners[3];
        float normals[3][3];
        for (int f = 0; f < 12; ++f) {
            ASSERT_TRUE(data.GetFace(0, f, v, uv1, uv2, uv3, colours, corners, normals, sub3));
            EXPECT_EQ(colours[0], 0xFFFFFFFFu);
            if (f > 0) {
                EXPECT_LE(o.faces[f - 1].lowestY, o.faces[f].lowestY);
            }
            // Corner bytes follow the triangle's half from version 3 on, else 0.
            if (version < 3) {
                EXPECT_EQ(corners[0] + corners[1] + corners[2], 0);
            }
            EXPECT_EQ(corners[0], corners[2]);
            // For a unit normal this sum is 1 only along an axis, as on a cube's sides; (0.6, 0.8,
            // 0) would give 1.4.
            EXPECT_EQ(std::fabs(normals[0][0]) + std::fabs(normals[0][1]) + std::fabs(normals[0][2]), 1.0f);
        }
        ASSERT_EQ(data.bones.size(), 1u);
        EXPECT_EQ(data.bones[0].name, "root");
    }
}

TEST_F(POLDataTest, HeaderMustBePOLAndAVersionFrom0To5)
{
    struct Case {
        const char* magic;
        std::int32_t version;
        bool loads;
    } cases[] = {{"POL", 0, true},  {"POL", 5, true},   {"PO", 0, false}, {"POLX", 0, false},
                 {"POL", 6, false}, {"POL", -1, false}, {"pol", 0, false}};
    for (const Case& c : cases) {
        bytes::CByteWriter out;
        // The three zeros are the counts of materials, object slots and bones, so a good header is
        // followed by a sound empty model and the header alone decides the outcome.
        out.WriteString(c.magic).WriteInt(c.version).WriteInt(0).WriteInt(0).WriteInt(0);
        CPOLData data;
        EXPECT_EQ(Load(data, out.GetBuffer()), c.loads) << c.magic << " " << c.version;
    }
}

TEST_F(POLDataTest, FloatColoursOfEarlyVersionsBecomeOpaqueWords)
{
    // 1.0, 0.5, 0.0 from the layout's own example; components outside 0 to 1
    // (and NaN) are held to a byte instead of spilling into their neighbours.
    struct Case {
        float r, g, b;
        std::uint32_t word;
    } cases[] = {{1.0f, 0.5f, 0.0f, 0xFFFF7F00u}, {2.0f, -1.0f, NAN, 0xFFFF0000u}};
    // 0.5 times 255 is 127.5, cut to 0x7F. In the second case 2.0 is held to 0xFF, while -1.0 and
    // NaN become 0. The top byte is full alpha in both.
    for (const Case& c : cases)
        for (std::int32_t version : {0, 1}) {
            polfile::Model model = OneObject(version, Plain(3));
            polfile::Colour& colour = model.slots[0].object.colours.emplace_back();
            colour.rgb = true;
            colour.r = c.r, colour.g = c.g, colour.b = c.b;
            CPOLData data;
            ASSERT_TRUE(Load(data, polfile::Write(model)));
            EXPECT_EQ(data.objects[0].faces[0].colours[1], c.word) << std::hex << c.word << " v" << version;
        }
}

TEST_F(POLDataTest, ColourAndAlphaTables)
{
    polfile::Model model = OneObject(2, Plain(3));
    polfile::Object& o = model.slots[0].object;
    // No colour table: white, then the alpha byte over it.
    o.alphas = {0x80};
    CPOLData data;
    ASSERT_TRUE(Load(data, polfile::Write(model)));
    for (std::uint32_t colour : data.objects[0].faces[0].colours)
        EXPECT_EQ(colour, 0x80FFFFFFu);

    // Without an alpha table the top byte of the stored word stays, here 0x11 and 0x55. Corner 0
    // keeps colour index 0, and corner 2 is moved to index 1.
    o.alphas.clear();
    o.colours.emplace_back().word = 0x11223344u;
    o.colours.emplace_back().word = 0x55667788u;
    o.faces[0].colour[2] = 1;
    ASSERT_TRUE(Load(data, polfile::Write(model)));
    EXPECT_EQ(data.objects[0].faces[0].colours[0], 0x11223344u);
    EXPECT_EQ(data.objects[0].faces[0].colours[2], 0x55667788u);

    // An index outside its table fails the load without a message.
    for (int table = 0; table < 2; ++table) {
        polfile::Model bad = model;
        polfile::Object& b = bad.slots[0].object;
        b.alphas = {0x10};
        (table == 0 ? b.faces[0].colour : b.faces[0].alpha)[1] = table == 0 ? 2 : -1;
        EXPECT_FALSE(Load(data, polfile::Write(bad))) << "table " << table;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(POLDataTest, NarrowBoneIdsFromVersion2)
{
    // 0xFFFF is -1: no bone has it, then one does.
    polfile::Model model = OneObject(2, Plain(3));
    for (polfile::Vertex& vertex : model.slots[0].object.vertices)
        vertex.influences.push_back({0xFFFF, 1.0f});
    model.bones.emplace_back().id = 7;
    CPOLData data;
    ASSERT_TRUE(Load(data, polfile::Write(model)));
    // The 16-bit 0xFFFF is widened with its sign. An id that no bone carries leaves the index at
    // -1 and does not fail the load.
    EXPECT_EQ(data.objects[0].vertices[0].influences[0].boneId, -1);
    EXPECT_EQ(data.objects[0].vertices[0].influences[0].boneIndex, -1);

    // The index is the bone's place in the list, not its id: this bone comes second, hence 1.
    model.bones.emplace_back().id = -1;
    ASSERT_TRUE(Load(data, polfile::Write(model)));
    EXPECT_EQ(data.objects[0].vertices[0].influences[0].boneIndex, 1);
}

TEST_F(POLDataTest, WeightsAreRescaledAndCutToFour)
{
    struct Case {
        std::vector<float> stored;
        std::vector<std::int32_t> ids; // expected, in order
        std::vector<float> weights;
    } cases[] = {
        {{0.2f, 0.2f}, {0, 1}, {0.5f, 0.5f}},
        {{0.5f, 0.52f}, {0, 1}, {0.5f, 0.52f}}, // within 0.95 to 1.05: as read
        {{0.0f, 0.0f}, {0, 1}, {0.0f, 0.0f}},   // a sum of 0 is left alone
        {{0.1f, 0.3f, 0.05f, 0.2f, 0.3f, 0.05f}, {1, 4, 3, 0}, {0.3f / 0.9f, 0.3f / 0.9f, 0.2f / 0.9f, 0.1f / 0.9f}},
    };
    // In the first case 0.2 / 0.4 gives 0.5. In the last the six weights add up to 1.0 but the
    // four kept only to 0.9, so the rescaling has to follow the cut. Equal weights keep their
    // stored order there, 1 before 4. The second case stays in stored order although its second
    // weight is heavier: the list of two is not sorted.
    for (const Case& c : cases)
        for (std::int32_t version : {1, 4}) {
            // Vertices 1 and 2 stay unbound, which passes because this model has no bones. The two
            // versions lie on either side of the change to narrow bone ids.
            std::vector<polfile::Vertex> vertices = Plain(3);
            for (std::size_t i = 0; i < c.stored.size(); ++i)
                vertices[0].influences.push_back({std::int32_t(i), c.stored[i]});
            CPOLData data;
            ASSERT_TRUE(Load(data, polfile::Write(OneObject(version, vertices))));
            const auto& influences = data.objects[0].vertices[0].influences;
            ASSERT_EQ(influences.size(), c.ids.size());
            for (std::size_t i = 0; i < c.ids.size(); ++i) {
                EXPECT_EQ(influences[i].boneId, c.ids[i]) << i;
                EXPECT_NEAR(influences[i].weight, c.weights[i], 1e-6f) << i;
            }
        }
}

TEST_F(POLDataTest, UnboundVertexFailsOnlyWhenTheModelHasBones)
{
    std::vector<polfile::Vertex> vertices = Plain(3);
    vertices[0].influences.push_back({0, 1.0f});
    vertices[2].influences.push_back({0, 1.0f});
    polfile::Model model = OneObject(3, vertices);
    CPOLData data;
    EXPECT_TRUE(Load(data, polfile::Write(model)));
    EXPECT_TRUE(boxes.texts.empty());

    // Nothing but this bone changes between the two loads, so it alone turns the unbound vertex 1
    // into an error.
    model.bones.emplace_back();
    EXPECT_FALSE(Load(data, polfile::Write(model)));
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The text says that a model with bones contained a vertex bound to none, then names the
    // object in brackets.
    EXPECT_EQ(boxes.texts[0],
              "ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれていました\n\n"
              "オブジェクト名 = [body]");
}

TEST_F(POLDataTest, EmptySlotsAddNoObject)
{
    polfile::Model model;
    model.version = 4;
    for (const char* name : {"", "a", "", "", "b"}) {
        polfile::Slot& slot = model.slots.emplace_back();
        // An empty name marks the slot empty. Slots 1 and 4 are filled and become objects 0 and 1,
        // so an object's index is not its slot number.
        slot.empty = *name == 0;
        slot.object.name = name;
    }
    CPOLData data;
    ASSERT_TRUE(Load(data, polfile::Write(model)));
    ASSERT_EQ(data.objects.size(), 2u);
    EXPECT_EQ(data.objects[0].name, "a");
    EXPECT_EQ(data.objects[1].name, "b");
}

TEST_F(POLDataTest, FacesComeOutByTheirLowestY)
{
    // The generator lists the top floor first.
    CPOLData data;
    ASSERT_TRUE(Load(data, polfile::Write(polfile::Floors(5, 4))));
    const auto& faces = data.objects[0].faces;
    ASSERT_EQ(faces.size(), 8u);
    // Integer division pairs the faces: i = 0 and 1 give 0, 2 and 3 give 2.5, up to 7.5 for the
    // last two.
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(faces[i].lowestY, 2.5f * float(i / 2)) << i;
    // Equal keys keep the file's order: each floor's two faces stay as listed.
    const polfile::Model floors = polfile::Floors(5, 4);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // Maps a sorted place back to the listed one: i = 0 gives (3 - 0) * 2 + 0 = 6, the first
        // face of the floor listed last, and i = 7 gives 1.
        const polfile::Face& listed = floors.slots[0].object.faces[(3 - i / 2) * 2 + i % 2];
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(faces[i].vertexIndices[c], listed.v[c]) << i;
    }

    // A vertex index outside the object is kept for the polygon data to
    // refuse, and never read: the face's key comes from its other corners.
    polfile::Model model = polfile::Floors(5, 2);
    model.slots[0].object.faces[0].v[0] = 1000000;
    model.slots[0].object.faces[1].v[1] = -5;
    model.slots[0].object.faces[2].v[0] = -1;
    model.slots[0].object.faces[2].v[1] = 99;
    model.slots[0].object.faces[2].v[2] = 0x7FFFFFFF;
    ASSERT_TRUE(Load(data, polfile::Write(model)));
    EXPECT_EQ(data.objects[0].faces.size(), 4u);
}

// A count far beyond the bytes left fails before anything is sized.
TEST_F(POLDataTest, HugeCountsFailAtOnce)
{
    const std::int32_t huge = 0x7FFFFFFF;
    std::vector<std::pair<const char*, polfile::Model>> models;
    // The returned reference may die when a later call makes the vector grow, so it must not be
    // kept across calls; the calls below drop it.
    auto add = [&](const char* what, std::int32_t version) -> polfile::Model& {
        models.emplace_back(what, OneObject(version, Plain(3)));
        return models.back().second;
    };
    // Each count is patched into a sound file at its offset.
    add("materials", 4);
    add("vertices", 2);
    add("faces", 3);
    add("bones", 5);
    add("trailer", 0);
    add("influences", 2);
    for (auto& [what, model] : models) {
        polfile::Sections at;
        Bytes bytes = polfile::Write(model, &at);
        const std::string name = what;
        // Fields are found by adding up what lies around them. The vertex count sits 4 + 4 + 5 + 4
        // = 17 bytes into the objects, and the first influence count 16 further, past that count
        // and a 12-byte position. The one face of version 3 takes 36 + 36 + 4 = 76 bytes, so the
        // face count starts 80 before the bones. The sums rely on the versions chosen above and on
        // the name having four letters.
        std::size_t offset = 0;
        if (name == "materials")
            offset = at.materials;
        else if (name == "bones")
            offset = at.bones;
        else if (name == "vertices")
            offset = at.objects + 4 + 4 + 5 + 4; // slot count, marker, "body", material
        else if (name == "influences")
            offset = at.objects + 4 + 4 + 5 + 4 + 4 + 12; // first vertex's influence count (int16)
        else if (name == "trailer")
            offset = at.bones - 4;
        else if (name == "faces")
            offset = at.bones - (12 * 3 + 36 + 4) - 4; // the count before the one face
        bytes::CByteWriter patch;
        if (name == "influences") {
            // This count has two bytes, low one first: 0x7FFF is 32767. A four-byte patch would
            // also overwrite the field after it.
            bytes[offset] = 0xFF;
            bytes[offset + 1] = 0x7F;
        } else {
            patch.WriteInt(huge);
            std::copy(patch.GetBuffer().begin(), patch.GetBuffer().end(), bytes.begin() + long(offset));
        }
        CPOLData data;
        EXPECT_FALSE(Load(data, bytes)) << what;
    }
}

TEST_F(POLDataTest, BrokenFilesFailAsTheReaderSays)
{
    for (std::int32_t version = 0; version <= 5; ++version)
        for (const std::string& kind : polfile::BrokenKinds()) {
            Bytes bytes;
            if (!polfile::Broken(kind, version, bytes))
                continue;
            // The capture outlives the loop, so a message from an earlier round would be counted
            // again.
            boxes.texts.clear();
            CPOLData data;
            EXPECT_FALSE(Load(data, bytes)) << kind << " v" << version;
            // Only the unbound vertex has a message, naming its object.
            EXPECT_EQ(boxes.texts.size(), kind == "unbound-vertex" ? 1u : 0u) << kind;
            if (kind == "unbound-vertex" && !boxes.texts.empty()) {
                EXPECT_NE(boxes.texts[0].find("[cube]"), std::string::npos);
            }
        }
}

TEST_F(POLDataTest, EveryCutOfASoundFileFails)
{
    for (std::int32_t version = 0; version <= 5; ++version) {
        const Bytes whole = polfile::Write(polfile::Cube(version));
        // Runs from 0 bytes to one short of the whole. Even the longest cut must fail, because the
        // bones end the file and the reader needs their last byte.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            CPOLData data;
            ASSERT_FALSE(data.Load(whole.data(), size)) << "v" << version << " cut at " << size;
        }
        // Whatever follows the bones is ignored.
        Bytes longer = whole;
        longer.push_back(0xAB);
        CPOLData data;
        EXPECT_TRUE(Load(data, longer));
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(POLDataTest, DeeplyNestedMaterialsNeitherOverflowTheStackNorLeak)
{
    const int depth = 200000;
    bytes::CByteWriter out;
    out.WriteString("POL").WriteInt(5).WriteInt(1);
    // The last integer of a material is its count of sub-materials: 1 for each but the innermost,
    // which has 0. So the materials nest 200000 deep, and a reader or destructor that called
    // itself once per level would need as many stack frames.
    for (int i = 0; i < depth; ++i)
        out.WriteString("m").WriteInt(1).WriteInt(0).WriteInt(i + 1 < depth ? 1 : 0);
    out.WriteInt(0).WriteInt(0);
    CPOLData data;
    ASSERT_TRUE(Load(data, out.GetBuffer()));
    int levels = 0;
    for (const CPOLMaterial* m = data.materials[0]; m; m = m->subMaterials.empty() ? nullptr : m->subMaterials[0])
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST_F(POLDataTest, AccessorsAndReload)
{
    polfile::Model model = polfile::Cube(4);
    polfile::Bone child;
    child.name = "arm";
    child.id = 9;
    child.parent = 0;
    child.position[1] = 2.0f;
    // The squares add up to 0.95, not 1, so the unchanged 0.1 and 0.9 below show that the rotation
    // comes out as stored, neither normalised nor scaled.
    child.rotation[0] = 0.1f, child.rotation[1] = 0.2f, child.rotation[2] = 0.3f, child.rotation[3] = 0.9f;
    model.bones.push_back(child);
    CPOLData data;
    data.scale = 0.0254f;
    ASSERT_TRUE(Load(data, polfile::Write(model)));

    float rotation[4], position[3];
    std::int32_t parent = 0;
    std::string name;
    ASSERT_TRUE(data.GetBone(1, rotation, position, parent, name));
    EXPECT_EQ(name, "arm");
    EXPECT_EQ(parent, 0);
    EXPECT_EQ(position[1], 2.0f * 0.0254f);
    EXPECT_EQ(rotation[0], 0.1f);
    EXPECT_EQ(rotation[3], 0.9f);
    ASSERT_TRUE(data.GetBone(0, rotation, position, parent, name));
    EXPECT_EQ(parent, -1);
    // The lookup goes by id, not by place: id 9 belongs to the bone at index 1, and id 3, which no
    // bone has, gives -1.
    EXPECT_EQ(data.FindBoneIndex(9), 1);
    EXPECT_EQ(data.FindBoneIndex(3), -1);

    std::int32_t v[3], uv1[3], uv2[3], uv3[3], sub;
    std::uint32_t colours[3];
    std::uint8_t corners[3];
    float normals[3][3], x, y, z;
    std::vector<std::int32_t> bones;
    std::vector<float> weights;
    // Each call goes one past the end or to -1: there are 2 bones, 8 vertices, 12 faces and 1
    // object.
    EXPECT_FALSE(data.GetBone(2, rotation, position, parent, name));
    EXPECT_FALSE(data.GetBone(-1, rotation, position, parent, name));
    EXPECT_FALSE(data.GetVertex(0, 8, x, y, z, bones, weights));
    EXPECT_FALSE(data.GetVertex(1, 0, x, y, z, bones, weights));
    EXPECT_FALSE(data.GetFace(0, 12, v, uv1, uv2, uv3, colours, corners, normals, sub));
    EXPECT_FALSE(data.GetFace(-1, 0, v, uv1, uv2, uv3, colours, corners, normals, sub));

    // A second load starts from nothing.
    ASSERT_TRUE(Load(data, polfile::Write(polfile::Floors(2, 1))));
    // If the cube's data were still there, this would find 2 materials, 2 objects and the two old
    // bones.
    EXPECT_EQ(data.materials.size(), 1u);
    EXPECT_EQ(data.objects.size(), 1u);
    EXPECT_TRUE(data.bones.empty());

    // Three floats need 12 bytes, so 11 must be refused.
    const unsigned char eleven[11] = {};
    fileimage::CFileImageAnalyser reader(eleven, sizeof eleven);
    EXPECT_FALSE(CPOLData::ReadVector3(reader, x, y, z));
}

} // namespace
} // namespace sealengine
