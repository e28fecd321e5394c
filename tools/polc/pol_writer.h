#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes ".pol" model files of any version 0 to 5 from a plain model, reads
// and writes their text form, decodes a file back to the model exactly as
// stored, and makes the stock models and broken copies used as fixtures. It
// writes the layout itself, apart from the engine's reader.
namespace polfile {

struct Texture {
    std::string file;
    std::int32_t type = 1;
    float param1 = 1.0f, param2 = 1.0f; // written from version 3 on
};

struct Material {
    std::string name;
    bool container = false; // versions 4-5; earlier ones derive it from the children
    std::vector<Texture> textures;
    std::vector<Material> children; // before version 4 one level only
};

struct Influence {
    std::int32_t boneId = 0;
    float weight = 1.0f;
};

struct Vertex {
    float x = 0, y = 0, z = 0;
    std::vector<Influence> influences;
};

// A colour table entry: a word, or three floats in 0-1. Versions 0-1 store
// floats, later ones words; the writer converts an entry of the other kind.
struct Colour {
    bool rgb = false;
    float r = 1, g = 1, b = 1;
    std::uint32_t word = 0xFFFFFFFFu;
};

struct Face {
    std::int32_t v[3] = {};
    std::int32_t uv1[3] = {}, uv2[3] = {}, uv3[3] = {};
    std::int32_t colour[3] = {}, alpha[3] = {}, corner[3] = {};
    float normals[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    std::int32_t sub = 0;
};

struct Object {
    std::string name;
    std::int32_t material = 0;
    std::vector<Vertex> vertices;
    std::vector<float> uv1, uv2, uv3; // u, v pairs
    std::vector<Colour> colours;
    std::vector<std::uint8_t> alphas, corners;
    std::vector<Face> faces;
};

// One object slot. An empty slot writes the marker -1 and nothing else.
struct Slot {
    bool empty = false;
    std::int32_t marker = 0; // written for a full slot (0 in a sound file)
    Object object;
    std::int32_t trailerLead = 1; // versions 0-1: the trailer's first int32
    std::vector<Object> trailer;  // versions 0-1: records read and dropped
};

struct Bone {
    std::string name;
    std::int32_t id = 0, parent = -1;
    float position[3] = {};
    float rotation[4] = {0, 0, 0, 1}; // x, y, z, w (the file stores w first)
};

struct Model {
    std::int32_t version = 5;
    std::vector<Material> materials;
    std::vector<Slot> slots;
    std::vector<Bone> bones;
};

// Where each section of a written file starts; end is the file's size.
struct Sections {
    std::size_t header = 0, materials = 0, objects = 0, bones = 0, end = 0;
};

std::vector<unsigned char> Write(const Model& model, Sections* sections = nullptr);

// Decodes a file field by field; error says what and where when it fails.
bool Decode(const std::vector<unsigned char>& bytes, Model& model, std::string& error);

// Text form, one statement a line ('#' starts a comment, names in quotes):
//   pol <version>
//   material "<name>" [container] ... end      (nests for children)
//   texture "<file>" <type> [<param1> <param2>]
//   slot empty
//   object "<name>" <material> ... end          (a full slot)
//     marker <n>   lead <n>   trailer "<name>" <material> ... end
//     vertex <x> <y> <z> [<bone id> <weight>]...
//     uv1|uv2|uv3 <u> <v>   colour 0x<word> | rgb <r> <g> <b>
//     alpha <byte>   corner <byte>
//     face v <a> <b> <c> [uv1|uv2|uv3|colour|alpha|corner <a> <b> <c>]...
//          [normals <9 floats>] [sub <n>]
//   bone "<name>" <id> <parent> pos <x> <y> <z> rot <x> <y> <z> <w>
// Parsing names the line of an error.
bool ParseText(const std::string& text, Model& model, std::string& error);
std::string FormatText(const Model& model);

// Stock models: a cube of 8 vertices and 12 faces bound to one bone, and
// count flat 10 x 10 floors stacked 2.5 apart (top one first in the file).
Model Cube(std::int32_t version);
Model Floors(std::int32_t version, int count);

// Broken files from the cube: "marker-2", "trailer-not-1" (versions 0-1),
// "bad-corner" (versions 3-5), "unbound-vertex", and "cut-header",
// "cut-materials", "cut-objects", "cut-bones" (the file ends halfway
// through that section). False for an unknown kind or one the version lacks.
bool Broken(const std::string& kind, std::int32_t version, std::vector<unsigned char>& out);
const std::vector<std::string>& BrokenKinds();

} // namespace polfile
