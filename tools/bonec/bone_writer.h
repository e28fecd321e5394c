#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes ".bone" skeleton settings files from plain values, reads and writes
// their text form, makes sample files and broken copies, for fixtures and by
// hand. It writes the layout itself, apart from the engine's reader.
namespace bonefile {

struct Bone {
    std::int32_t dynamic = 0; // written as it is: the engine takes any non-zero value
    float minimum[3] = {-180, -180, -180};
    float maximum[3] = {180, 180, 180};
    float damping = 0.5f;
    float mass = 1.0f;
    float collisionFactor = 0.2f;
};

struct Shape {
    std::int32_t type = 0;
    float p[3] = {0, 0, 0};
    float q[3] = {0, 0, 0};
    float radius = 0.0f;
    std::int32_t bone = -1;
    std::vector<std::int32_t> indices; // written as they are, duplicates and order included
};

struct File {
    std::int32_t version = 0;
    std::vector<Bone> bones;
    std::vector<Shape> shapes;
};

std::vector<unsigned char> Write(const File& file);

// Text form, '#' starts a comment:
//   bon
//   bone static|dynamic min <x> <y> <z> max <x> <y> <z> damping <d> mass <m> factor <f>
//   shape <type> p <x> <y> <z> q <x> <y> <z> radius <r> bone <b> [indices <i>...]
// Parsing names the line of an error.
bool ParseText(const std::string& text, File& file, std::string& error);
std::string FormatText(const File& file);

// A chain of count bones (bone i the child of bone i - 1): all but the root
// swing, limited to +-45 degrees, each carrying a sphere of radius 0.25 one
// unit along its local Y.
File Chain(std::int32_t count);

// A broken copy of a file: "bad-tag", "version-1", "short-bone" (the last
// bone record cut by one byte), "short-shape" (the last shape record cut by
// one byte), "huge-shapes" (a shape count of 2^31 - 1), "huge-indices" (the
// first shape's index count 2^31 - 1). False for an unknown kind or a file
// without the bones or shapes the kind needs.
bool Break(const std::string& kind, const File& file, std::vector<unsigned char>& out);

} // namespace bonefile
