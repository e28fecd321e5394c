// fx3de: particle-effect ".3de" files, to make fixtures and look into effects.
//   fx3de compile <text> <3de> [name]     UTF-8 description -> file, read and written by the engine's
//                                        definition (name: the effect's folder for texture frames)
//   fx3de raw <text> <3de>                UTF-8 text -> Shift-JIS file, unchecked
//   fx3de dump <3de> [name]               the file as UTF-8 text, once the engine's reader takes it
//   fx3de broken <kind> <3de>             a file the reader refuses or reports on (kinds below)
//   fx3de case <kind> <3de> [name]       a definition the engine must play safely, compiled (kinds below)
//   fx3de sample <text>                   the sample description
//   fx3de frames <folder> <base> <count> <png|bmp|tga>   numbered texture frames base_01 ...
//   fx3de sound <wav>                     a short tone
//   fx3de folder <folder> <name>          an effect folder: name.3de from the sample, its frames, name.wav
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "engine3d/foundation/error_report.h"
#include "platform/fs/native_path.h"
#include "tools/fx3de/effect_writer.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "fx3de: %s\n", message.c_str());
    return 1;
}

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

int Save(const std::string& path, const fx3de::Bytes& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path)) ? 0 : Fail("cannot write " + path);
}

int Compile(const char* textPath, const char* out, const std::string& name)
{
    std::vector<unsigned char> text;
    if (!ReadHostFile(textPath, text))
        return Fail(std::string("cannot read ") + textPath);
    if (!fx3de::CompileFile(std::string(text.begin(), text.end()), name, platform::fs::FromNativePath(out)))
        return Fail(std::string(textPath) + ": the effect reader refuses it, or " + out + " cannot be written");
    return 0;
}

int Raw(const char* textPath, const char* out)
{
    std::vector<unsigned char> text;
    if (!ReadHostFile(textPath, text))
        return Fail(std::string("cannot read ") + textPath);
    return Save(out, fx3de::RawFile(std::string(text.begin(), text.end())));
}

int Dump(const char* path, const std::string& name)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(path, bytes))
        return Fail(std::string("cannot read ") + path);
    std::string text;
    if (!fx3de::Dump(bytes, name, text))
        return Fail(std::string(path) + ": the effect reader refuses it");
    std::fputs(text.c_str(), stdout);
    return 0;
}

int Broken(const char* kind, const char* out)
{
    const fx3de::BrokenCase* c = fx3de::FindBrokenCase(kind);
    if (!c)
        return Fail(std::string("no broken kind ") + kind);
    return Save(out, fx3de::RawFile(c->text));
}

int Case(const char* kind, const char* out, const std::string& name)
{
    const fx3de::EffectCase* c = fx3de::FindEffectCase(kind);
    if (!c)
        return Fail(std::string("no effect case ") + kind);
    if (!fx3de::CompileFile(c->text, name, platform::fs::FromNativePath(out)))
        return Fail(std::string("cannot write ") + out);
    return 0;
}

int Folder(const std::string& folder, const std::string& name)
{
    const std::string effectFolder = folder + "/" + name;
    if (!filesystem::CreateDirectoryTree(platform::fs::FromNativePath(effectFolder)))
        return Fail("cannot make " + effectFolder);
    // The frames first: the definition looks them up when it reads the text.
    if (!fx3de::WriteFrames(effectFolder, "spark", 3, "png") ||
        !fx3de::WriteFrame(effectFolder + "/smoke_01.bmp", "bmp", 0x80808080u) ||
        !fx3de::WriteFrame(effectFolder + "/smoke_02.tga", "tga", 0x40A0A0A0u))
        return Fail("cannot write the texture frames in " + effectFolder);
    if (!fx3de::CompileFile(fx3de::SampleText(), platform::fs::FromNativePath(effectFolder),
                            platform::fs::FromNativePath(effectFolder + "/" + name + ".3de")))
        return Fail("cannot write the sample effect in " + effectFolder);
    if (Save(effectFolder + "/" + name + ".wav", fx3de::Sound()) != 0)
        return 1;
    return 0;
}

int Usage()
{
    std::string kinds, cases;
    for (const fx3de::BrokenCase& c : fx3de::BrokenCases())
        kinds += (kinds.empty() ? "" : ", ") + c.kind;
    for (const fx3de::EffectCase& c : fx3de::EffectCases())
        cases += (cases.empty() ? "" : ", ") + c.kind;
    std::fprintf(stderr,
                 "usage: fx3de compile <text> <3de> [name] | raw <text> <3de> | dump <3de> [name] |\n"
                 "       broken <kind> <3de> | case <kind> <3de> [name] | sample <text> |\n"
                 "       frames <folder> <base> <count> <png|bmp|tga> |\n"
                 "       sound <wav> | folder <folder> <name>\n"
                 "       broken kinds: %s\n"
                 "       case kinds: %s\n",
                 kinds.c_str(), cases.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The reader's messages are shown at once, not queued.
    sealengine::SetSealEngineMainThread(std::this_thread::get_id());
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "compile" && (argc == 4 || argc == 5))
        return Compile(argv[2], argv[3], argc == 5 ? argv[4] : "");
    if (verb == "raw" && argc == 4)
        return Raw(argv[2], argv[3]);
    if (verb == "dump" && (argc == 3 || argc == 4))
        return Dump(argv[2], argc == 4 ? argv[3] : "");
    if (verb == "broken" && argc == 4)
        return Broken(argv[2], argv[3]);
    if (verb == "case" && (argc == 4 || argc == 5))
        return Case(argv[2], argv[3], argc == 5 ? argv[4] : "");
    if (verb == "sample" && argc == 3) {
        const std::string text = fx3de::SampleText();
        return Save(argv[2], fx3de::Bytes(text.begin(), text.end()));
    }
    if (verb == "frames" && argc == 6) {
        const int count = std::atoi(argv[4]);
        if (count < 1 || count > 31)
            return Fail("frames: a count of 1 to 31");
        return fx3de::WriteFrames(argv[2], argv[3], count, argv[5]) ? 0 : Fail("cannot write the frames");
    }
    if (verb == "sound" && argc == 3)
        return Save(argv[2], fx3de::Sound());
    if (verb == "folder" && argc == 4)
        return Folder(argv[2], argv[3]);
    return Usage();
}
