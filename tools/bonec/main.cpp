// bonec: ".bone" skeleton settings files, to make fixtures and look into them.
//   bonec compile <text> <bone>        settings text -> file
//   bonec dump <bone>                  the file as text, once the engine's reader takes it
//   bonec chain <bones> <bone>         a chain of swinging bones with a sphere each
//   bonec broken <kind> <bone>         a broken copy of a 4-bone chain (kinds below)
#include <cstdio>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/filesystem/file_ops.h"
#include "engine3d/model/skeleton.h"
#include "platform/fs/native_path.h"
#include "tools/bonec/bone_writer.h"
#include "tools/common/text_numbers.h"

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kBoneSize = 40;

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "bonec: %s\n", message.c_str());
    return 1;
}

int Save(const char* path, const std::vector<unsigned char>& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path))
        ? 0
        : Fail(std::string("cannot write ") + path);
}

// Why the header cannot be taken, or empty when it can.
std::string CheckHeader(const std::vector<unsigned char>& file)
{
    if (file.size() < 4 || std::string(file.begin(), file.begin() + 4) != std::string("BON", 4))
        return "no \"BON\" tag";
    if (file.size() < kHeaderSize)
        return "the header is cut off";
    const std::int32_t version = bytes::LoadI32(file.data() + 4);
    if (version != 0)
        return "version " + std::to_string(version) + " is not read";
    const std::int32_t count = bytes::LoadI32(file.data() + 8);
    if (count < 0 || static_cast<std::size_t>(count) > (file.size() - kHeaderSize) / kBoneSize)
        return "the bone records do not fit the file";
    return "";
}

int Dump(const char* path)
{
    std::vector<unsigned char> file;
    if (!ReadHostFile(path, file))
        return Fail(std::string("cannot read ") + path);
    if (const std::string why = CheckHeader(file); !why.empty())
        return Fail(std::string(path) + ": " + why);
    // The engine's reader wants a skeleton of the file's bone count; the
    // parents do not matter to the settings.
    const std::int32_t count = bytes::LoadI32(file.data() + 8);
    sealengine::CSkeleton skeleton;
    if (!skeleton.Create(std::vector<std::int32_t>(static_cast<std::size_t>(count), -1), "", nullptr) ||
        !skeleton.ReadBoneImage(file.data(), file.size()))
        return Fail(std::string(path) + ": the shape records do not fit the file");
    bonefile::File out;
    for (std::int32_t i = 0; i < skeleton.bones.Count(); ++i) {
        const sealengine::CBone& b = skeleton.bones.Bone(i);
        out.bones.push_back({b.dynamic ? 1 : 0,
                             {b.angleMinimum.x, b.angleMinimum.y, b.angleMinimum.z},
                             {b.angleMaximum.x, b.angleMaximum.y, b.angleMaximum.z},
                             b.damping,
                             b.mass,
                             b.collisionFactor});
    }
    for (const sealengine::CBoneCollisionShape& s : skeleton.shapes.shapes)
        out.shapes.push_back({s.type, {s.P.x, s.P.y, s.P.z}, {s.Q.x, s.Q.y, s.Q.z}, s.radius, s.bone, s.indices});
    std::fputs(bonefile::FormatText(out).c_str(), stdout);
    return 0;
}

int Compile(const char* textPath, const char* out)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(textPath, bytes))
        return Fail(std::string("cannot read ") + textPath);
    bonefile::File file;
    std::string error;
    if (!bonefile::ParseText(std::string(bytes.begin(), bytes.end()), file, error))
        return Fail(std::string(textPath) + ": " + error);
    return Save(out, bonefile::Write(file));
}

int Usage()
{
    std::fputs("usage: bonec compile <text> <bone> | dump <bone> | chain <bones> <bone> | broken <kind> <bone>\n"
               "       kinds: bad-tag, version-1, short-bone, short-shape, huge-shapes, huge-indices\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "compile" && argc == 4)
        return Compile(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "chain" && argc == 4) {
        std::int32_t count = 0;
        if (!textnumbers::ToIntWithin(argv[2], 0, 1000, count))
            return Fail(std::string("a bone count from 0 to 1000, not ") + argv[2]);
        return Save(argv[3], bonefile::Write(bonefile::Chain(count)));
    }
    if (command == "broken" && argc == 4) {
        std::vector<unsigned char> out;
        if (!bonefile::Break(argv[2], bonefile::Chain(4), out))
            return Fail(std::string("no broken kind ") + argv[2]);
        return Save(argv[3], out);
    }
    return Usage();
}
