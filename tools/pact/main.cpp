// pact: activity images and activity files (".pact"), to make and damage fixtures.
//   pact pack <image> <pact>               activity image -> activity file
//   pact unpack <pact> <image>             activity file -> activity image
//   pact dump <pact>                       lists the file's records as the engine reads them
//   pact sample <image> [empty]            a small activity of seven parts (or none), written by the engine
//   pact damage <kind> <pact> <out>        a damaged copy: size-word-only, cut-stream, size-one-more,
//                                          size-one-less, size-huge, flipped-byte
#include <cstdio>
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "parts/activity/activity_data.h"
#include "parts/activity/activity_file.h"
#include "parts/core/gui_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "platform/fs/native_path.h"
#include "tools/pact/pact_writer.h"

namespace {

// Paths as the host gives them.
bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    // The text from the command line goes through FromNativePath first, because the file functions
    // are handed a converted path and not the host's spelling.
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

bool WriteHostFile(const char* path, const std::vector<unsigned char>& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path));
}

// Walks an activity image as the engine's reader does and prints what it finds.
class CDumper {
public:
    explicit CDumper(const std::vector<unsigned char>& image) : image_(image.data(), image.size()) {}

    // Every read goes on from where the one before it stopped, so the order of the calls here is
    // the layout: version, parts, name set, intents, function maps, ints. Moving or skipping one
    // makes all later fields read from the wrong place. The first failed read ends the walk; Fail
    // has then printed the position, and the lines printed so far stay as a partial listing.
    bool Run()
    {
        engine_.Stack().EnsureRoot();
        std::int32_t version = 0, count = 0;
        // The part count is read as a signed number, unlike the later counts that go through
        // Count. A negative one, such as -1 from the bytes FF FF FF FF, is printed as it is and
        // the loop below runs no times, so reading goes on with the name set.
        if (!Int(version, "version") || !Int(count, "part count"))
            return false;
        std::printf("version %d\nparts %d\n", version, count);
        for (std::int32_t i = 0; i < count; ++i)
            if (!Part())
                return false;
        // One list serves the name set and then the strings of each intent. That works because
        // Names clears it before filling it, so an intent never shows strings of the one before.
        std::vector<std::string> list;
        if (!Names(list, "name set"))
            return false;
        std::printf("names %s\n", Join(list).c_str());
        std::uint32_t n = 0;
        if (!Count(n, "intent count"))
            return false;
        std::printf("intents %u\n", n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::string name;
            std::int32_t value = 0;
            // All three fields are read before anything is printed, so an intent cut off halfway
            // gives only the failure message and no line of its own.
            if (!String(name, "intent name") || !Names(list, "intent strings") || !Int(value, "intent value"))
                return false;
            std::printf("  \"%s\" %s %d\n", name.c_str(), Join(list).c_str(), value);
        }
        if (!Count(n, "function map count"))
            return false;
        std::printf("function maps %u\n", n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::string name;
            std::uint32_t keys = 0;
            if (!String(name, "function map name") || !Count(keys, "key count"))
                return false;
            // The map's name is printed once per key, so a map without keys is counted in the
            // "function maps" line but gets no line itself.
            for (std::uint32_t k = 0; k < keys; ++k) {
                std::int32_t key = 0;
                std::uint32_t pairs = 0;
                if (!Int(key, "key") || !Count(pairs, "pair count"))
                    return false;
                // The line is begun before its pairs are read. If a pair then fails, the message
                // from Fail lands on this same line, after the pairs that were read.
                std::printf("  \"%s\" %d:", name.c_str(), key);
                for (std::uint32_t p = 0; p < pairs; ++p) {
                    std::string function, value;
                    if (!String(function, "function") || !String(value, "value"))
                        return false;
                    // The value is taken from the image either way. The mark goes on a pair whose
                    // value is the empty string, which would otherwise show as a bare "name=".
                    std::printf(" %s=%s%s", function.c_str(), value.c_str(), value.empty() ? " (not read)" : "");
                }
                std::printf("\n");
            }
        }
        if (!Count(n, "int count"))
            return false;
        std::printf("ints %u:", n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::int32_t value = 0;
            if (!Int(value, "int"))
                return false;
            std::printf(" %d", value);
        }
        std::printf("\n");
        // Bytes left over are reported but do not make the walk fail, so the exit code is still 0.
        if (image_.GetRemaining() != 0)
            std::printf("%zu bytes after the image\n", image_.GetRemaining());
        return true;
    }

private:
    // Returns false in every case, so that a caller can write "read || Fail(...)" or return it
    // directly. The position is the reader's after the failed read.
    bool Fail(const char* what)
    {
        std::printf("%s fails at %zu\n", what, image_.GetPosition());
        return false;
    }
    bool Int(std::int32_t& v, const char* what) { return image_.ReadInt(v) || Fail(what); }
    bool String(std::string& s, const char* what) { return image_.ReadString(s) || Fail(what); }
    // Reads an unsigned count and takes one with the top bit set as zero, as a signed loop would:
    // 0x80000000 becomes 0 and still succeeds, while 0x7FFFFFFF stays, and the caller's loop ends
    // at the first entry that cannot be read.
    bool Count(std::uint32_t& n, const char* what)
    {
        if (!image_.ReadU32(n))
            return Fail(what);
        if (n >= 0x80000000u)
            n = 0;
        return true;
    }
    // The old contents go only once the count has been read. A name's slot is added before the
    // name is read, so after a failure the list is partly filled and must not be used.
    bool Names(std::vector<std::string>& names, const char* what)
    {
        std::uint32_t n = 0;
        if (!Count(n, what))
            return false;
        names.clear();
        for (std::uint32_t i = 0; i < n; ++i)
            if (!String(names.emplace_back(), what))
                return false;
        return true;
    }
    // The text is longer than its opening bracket once a name is in it, and only then is a space
    // put first: no names give [], two give ["a" "b"].
    static std::string Join(const std::vector<std::string>& names)
    {
        std::string text = "[";
        for (const std::string& name : names)
            text += (text.size() > 1 ? " \"" : "\"") + name + "\"";
        return text + "]";
    }
    // Reads one part: name, children, the references, the part's own record and, for a
    // radio-button box, its members. The line is printed after all of it has been read, so a part
    // that fails leaves only the failure message.
    bool Part()
    {
        const std::size_t at = image_.GetPosition();
        std::string name;
        std::vector<std::string> children, members;
        if (!String(name, "part name") || !Names(children, "children"))
            return false;
        std::string references;
        for (int k = 0; k < partsengine::CActivityData::kReferenceKinds; ++k) {
            // Each reference is a flag byte, with a name after it only when the flag is 1. Any
            // other value is taken as no reference: nothing more is read for it and the target
            // stays "-".
            std::uint8_t present = 0;
            std::string target = "-";
            if (!image_.ReadU8(present))
                return Fail("reference");
            if (present == 1 && !String(target, "reference name"))
                return false;
            references += (k ? " " : "") + target;
        }
        const std::size_t record = image_.GetPosition();
        partsengine::CGUIControllerStack& stack = engine_.Stack();
        // The image knows its parts by name and gives no number ahead of the record, so a number
        // is taken from the stack and the component under it does the loading.
        partsengine::CGUIComponent* part = stack.FindComponent(stack.AllocateNumber());
        // The record has no length in front of it. Load moves the shared reader past it, and the
        // distance moved is the size printed as "record +".
        if (!part->Load(image_, true))
            return Fail("part record");
        const int type = part->GetViewType();
        std::printf("  @%zu \"%s\" children %s references [%s] record +%zu view %d", at, name.c_str(),
                    Join(children).c_str(), references.c_str(), image_.GetPosition() - record, type);
        // Nothing in the image says whether a member list follows; only the view type of the part
        // just loaded tells. If the list were left unread, its count would be taken for the start
        // of the next part's name.
        if (type == partsengine::kRadioButtonBoxView) {
            if (!Names(members, "radio members"))
                return false;
            std::printf(" members %s", Join(members).c_str());
        }
        std::printf("\n");
        return true;
    }

    fileimage::CFileImageAnalyser image_;
    partsengine::CGUIEngine engine_;
};

int Dump(const std::vector<unsigned char>& file)
{
    std::vector<unsigned char> image;
    if (!partsengine::UnpackActivityFile(file, image)) {
        std::printf("file %zu bytes does not unpack\n", file.size());
        return 1;
    }
    std::printf("image %zu bytes\n", image.size());
    return CDumper(image).Run() ? 0 : 1;
}

int Sample(const char* path, bool empty)
{
    using namespace partsengine;
    CGUIEngine engine;
    CGUIControllerStack& stack = engine.Stack();
    stack.EnsureRoot();
    CActivityData activity;
    fileimage::CFileImageMaker image;
    if (empty)
        return activity.Save(image, &stack) && WriteHostFile(path, image.GetBuffer()) ? 0 : 1;
    // Gives each part a tag of ten times its number, so part 10 has tag 100 and part 16 has tag
    // 160, and enters it in the activity under a name. FindComponent is counted on to return a
    // component for a number not used before, as its result is used at once.
    auto add = [&](int number, const char* name) {
        CGUIComponent* part = stack.FindComponent(number);
        part->Model().tag = number * 10;
        activity.AddPart(number, name);
        return part;
    };
    CGUIComponent* panel = add(10, "panel");
    add(11, "button")->MakeButtonView();
    CGUIComponent* label = add(12, "label");
    add(13, "bar")->MakeHScrollbarView();
    CGUIRadioButtonBoxView* radio = add(14, "radio")->MakeRadioButtonBoxView();
    add(15, "opt1")->MakeCheckBoxView();
    add(16, "opt2")->MakeCheckBoxView();
    stack.FindComponent(11)->SetParent(10);
    label->SetParent(10);
    label->SetAlphaClipperNumber(10);
    label->SetHScrollLink(13);
    panel->SetVScrollLink(99); // leaves the activity: not written
    // Component 99 is looked up but never given to add(), so the activity has no name by which the
    // link above could be written.
    stack.FindComponent(99);
    // The members go in as 16 and then 15, against their numbers, so the listing shows whether the
    // order of adding was kept.
    radio->AddMember(16);
    radio->AddMember(15);
    activity.nameSet = {"menu", "title"};
    activity.intents["open"].strings = {"a", "b"};
    activity.intents["open"].value = 3;
    // "onHover" has an empty value, the case for which the dump has its own mark.
    activity.funcMaps["button"][1].entries = {{"onClick", "Start"}, {"onHover", ""}};
    activity.intSet = {2, 9};
    if (!activity.Save(image, &stack) || !WriteHostFile(path, image.GetBuffer())) {
        std::fprintf(stderr, "pact: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: pact pack <image> <pact> | unpack <pact> <image> | dump <pact> | sample <image> [empty] | "
                 "damage <kind> <pact> <out>\n");
    return 2;
}

} // namespace

// Returns 0 when done, 1 when a file cannot be read, converted or written, and 2 for wrong usage.
// The verbs that set their own argument count come first, since the test for exactly four
// arguments further down would turn them away.
int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string verb = argv[1];
    std::vector<unsigned char> in, out;
    // A fourth argument other than "empty" does not match here and falls through to the usage text
    // at the end.
    if (verb == "sample" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "empty")))
        return Sample(argv[2], argc == 4);
    if (verb == "dump" && argc == 3) {
        if (!ReadHostFile(argv[2], in)) {
            std::fprintf(stderr, "pact: cannot read %s\n", argv[2]);
            return 1;
        }
        return Dump(in);
    }
    if (verb == "damage" && argc == 5) {
        pactfile::Damage damage{};
        // The kind is checked before any file is opened, so a misspelt one gives the usage text
        // and leaves the output file alone.
        if (!pactfile::ParseDamage(argv[2], damage))
            return Usage();
        if (!ReadHostFile(argv[3], in) || !WriteHostFile(argv[4], pactfile::Damaged(in, damage))) {
            std::fprintf(stderr, "pact: cannot damage %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc != 4)
        return Usage();
    if (verb == "pack") {
        // The output is touched only after the input has been read. An empty image passes through
        // PackFile as no bytes, so the result is an empty file.
        if (!ReadHostFile(argv[2], in) || !WriteHostFile(argv[3], pactfile::PackFile(in))) {
            std::fprintf(stderr, "pact: cannot pack %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (verb == "unpack") {
        if (!ReadHostFile(argv[2], in) || !partsengine::UnpackActivityFile(in, out) || !WriteHostFile(argv[3], out)) {
            std::fprintf(stderr, "pact: cannot unpack %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
