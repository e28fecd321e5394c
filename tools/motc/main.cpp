// motc: ".mot" motion files, to make fixtures and look into motions.
//   motc compile <text> <mot>          motion text -> file
//   motc dump <mot>                    the file as motion text, once the engine's reader takes it
//   motc swing <frames> <mot>          one bone swinging
//   motc walk <frames> <mot> [--tail <bones>]     a hip and two legs walking
//   motc crouch <frames> <mot> [--tail <bones>]   the walk's bones crouching
//        --tail: a still tail of so many bones behind the hip, as a model with one has tracks for it
//   motc broken <kind> <mot>           a broken 8-frame walk (kinds below)
//   motc mpr <text>                    a sample material-track text
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/filesystem/file_ops.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/mot_data.h"
#include "platform/fs/native_path.h"
#include "tools/common/text_numbers.h"
#include "tools/motc/mot_writer.h"

namespace {

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "motc: %s\n", message.c_str());
    return 1;
}

int Save(const char* path, const std::vector<unsigned char>& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path))
        ? 0
        : Fail(std::string("cannot write ") + path);
}

bool ParseFrames(const char* text, std::int32_t& frames) { return textnumbers::ToIntWithin(text, 0, 100000, frames); }

// Why the engine's reader refused the file, for the message.
std::string Diagnose(const std::vector<unsigned char>& file)
{
    if (file.size() < 4 || std::string(file.begin(), file.begin() + 4) != std::string("MOT", 4))
        return "no \"MOT\" tag";
    if (file.size() < 8)
        return "the version is cut off";
    const std::int32_t version = bytes::LoadI32(file.data() + 4);
    if (version != 0)
        return "version " + std::to_string(version) + " is not read";
    if (file.size() >= 12 && bytes::LoadI32(file.data() + 8) < 0)
        return "a negative frame count";
    return "the counts or the tracks do not fit the file";
}

int Dump(const char* path)
{
    std::vector<unsigned char> file;
    if (!ReadHostFile(path, file))
        return Fail(std::string("cannot read ") + path);
    sealengine::CMOTData data;
    if (!data.Read(file.data(), file.size()))
        return Fail(std::string(path) + ": " + Diagnose(file));
    motfile::Motion motion;
    motion.frameCount = data.frameCount;
    for (const sealengine::MOTTrack& t : data.tracks) {
        motfile::Track& track = motion.tracks.emplace_back();
        track.name = t.name;
        track.id = t.id;
        track.parent = t.parentId;
        for (const sealengine::CSQT& k : t.keys)
            track.keys.push_back({{k.translation.x, k.translation.y, k.translation.z},
                                  {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w}});
    }
    std::fputs(motfile::FormatText(motion).c_str(), stdout);
    return 0;
}

int Compile(const char* textPath, const char* out)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(textPath, bytes))
        return Fail(std::string("cannot read ") + textPath);
    motfile::Motion motion;
    std::string error;
    if (!motfile::ParseText(std::string(bytes.begin(), bytes.end()), motion, error))
        return Fail(std::string(textPath) + ": " + error);
    return Save(out, motfile::Write(motion));
}

int Usage()
{
    std::fputs("usage: motc compile <text> <mot> | dump <mot> | swing <frames> <mot>\n"
               "            | walk|crouch <frames> <mot> [--tail <bones>] | broken <kind> <mot> | mpr <text>\n"
               "       kinds: short-frame, version-1, bad-tag, negative-frames, huge-frames, huge-tracks,\n"
               "              parent-loop\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The reader's messages are queued and dropped: the tool says why itself.
    sealengine::SetSealEngineMainThread(std::thread::id());
    const std::string command = argc > 1 ? argv[1] : "";
    std::int32_t frames = 0;
    if (command == "compile" && argc == 4)
        return Compile(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "swing" && argc == 4) {
        if (!ParseFrames(argv[2], frames))
            return Fail(std::string("a frame count from 0 to 100000, not ") + argv[2]);
        return Save(argv[3], motfile::Write(motfile::Swing(frames)));
    }
    if ((command == "walk" || command == "crouch") && (argc == 4 || (argc == 6 && std::string(argv[4]) == "--tail"))) {
        std::int32_t tail = 0;
        if (!ParseFrames(argv[2], frames))
            return Fail(std::string("a frame count from 0 to 100000, not ") + argv[2]);
        if (argc == 6 && !textnumbers::ToIntWithin(argv[5], 0, 64, tail))
            return Fail(std::string("a tail of 0 to 64 bones, not ") + argv[5]);
        motfile::Motion motion = command == "walk" ? motfile::Walk(frames) : motfile::Crouch(frames);
        motfile::AddTail(motion, tail);
        return Save(argv[3], motfile::Write(motion));
    }
    if (command == "mpr" && argc == 3) {
        const std::string text = motfile::SampleMPR();
        return Save(argv[2], std::vector<unsigned char>(text.begin(), text.end()));
    }
    if (command == "broken" && argc == 4) {
        std::vector<unsigned char> out;
        if (!motfile::Break(argv[2], motfile::Walk(8), out))
            return Fail(std::string("no broken kind ") + argv[2]);
        return Save(argv[3], out);
    }
    return Usage();
}
