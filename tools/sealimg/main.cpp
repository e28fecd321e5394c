// sealimg: scene state images (a 3D layer's scene in the parts save data),
// to read them and to make and damage fixtures.
//   sealimg dump <image>                   the image's fields as text
//   sealimg pack <text> <image>            text -> image
//   sealimg sample <image>                 a populated scene
//   sealimg damage <kind> <image> <out>    a damaged copy (sealimg kinds lists them)
//   sealimg kinds                          the damage kinds, one a line
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "platform/fs/native_path.h"
#include "tools/sealimg/scene_image.h"

namespace {

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

bool WriteHostFile(const char* path, const std::vector<unsigned char>& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path));
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "sealimg: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: sealimg dump <image> | pack <text> <image> | sample <image> | "
                "damage <kind> <image> <out> | kinds");
}

int Dump(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(path, bytes))
        return Fail(std::string("cannot read ") + path);
    sceneimage::Scene scene;
    std::string error;
    if (!sceneimage::Decode(bytes, scene, error))
        return Fail(std::string(path) + ": " + error);
    std::fputs(sceneimage::FormatText(scene).c_str(), stdout);
    if (scene.version != 0)
        return Fail(std::string(path) + ": version " + std::to_string(scene.version) + " is not 0");
    return 0;
}

int Pack(const char* textPath, const char* out)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(textPath, bytes))
        return Fail(std::string("cannot read ") + textPath);
    sceneimage::Scene scene;
    std::string error;
    if (!sceneimage::ParseText(std::string(bytes.begin(), bytes.end()), scene, error))
        return Fail(std::string(textPath) + ": " + error);
    return WriteHostFile(out, sceneimage::Write(scene)) ? 0 : Fail(std::string("cannot write ") + out);
}

int Damage(const char* kind, const char* in, const char* out)
{
    std::vector<unsigned char> image, damaged;
    if (!ReadHostFile(in, image))
        return Fail(std::string("cannot read ") + in);
    if (!sceneimage::Damage(kind, image, damaged))
        return Fail(std::string("cannot damage ") + in + " with " + kind);
    return WriteHostFile(out, damaged) ? 0 : Fail(std::string("cannot write ") + out);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "pack" && argc == 4)
        return Pack(argv[2], argv[3]);
    if (command == "sample" && argc == 3)
        return WriteHostFile(argv[2], sceneimage::Write(sceneimage::Sample()))
            ? 0
            : Fail(std::string("cannot write ") + argv[2]);
    if (command == "damage" && argc == 5)
        return Damage(argv[2], argv[3], argv[4]);
    if (command == "kinds" && argc == 2) {
        for (const std::string& kind : sceneimage::DamageKinds())
            std::printf("%s\n", kind.c_str());
        return 0;
    }
    return Usage();
}
