// partsimg: parts save images in script int arrays, to make and damage fixtures.
//   partsimg pack <image> <array>    byte image -> int-array container
//   partsimg unpack <array> <image>  int-array container -> byte image
//   partsimg dump <array>            lists the records of a whole-state array as the engine reads them
//   partsimg poke <file> <offset> <byte>  sets one byte, to damage an unpacked image
//   partsimg sample <array> [part]   a small whole state (or one part of it) to start from
// An array file holds the elements as little-endian 32-bit integers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/fileimage/file_image_analyser.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_radio_button_box_view.h"

namespace {

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteHostFile(const char* path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Refuses a file whose size is no multiple of 4, since its last element would be incomplete. An
// empty file is accepted as an array of no elements. The caller's elements are left as they were
// when the read is refused.
bool ReadArray(const char* path, std::vector<std::int32_t>& elements)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(path, bytes) || bytes.size() % 4 != 0)
        return false;
    elements.clear();
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        elements.push_back(bytes::LoadI32(bytes.data() + i));
    return true;
}

bool WriteArray(const char* path, const std::vector<std::int32_t>& elements)
{
    // Sized in full beforehand, because StoreI32 writes into existing bytes and does not append:
    // element i takes bytes i * 4 to i * 4 + 3.
    std::vector<unsigned char> bytes(elements.size() * 4);
    for (std::size_t i = 0; i < elements.size(); ++i)
        bytes::StoreI32(bytes.data() + i * 4, elements[i]);
    return WriteHostFile(path, bytes);
}

// The records the engine's loader walks, in the order they begin.
class CRecordList final : public fileimage::IRecordWatcher {
public:
    // The number means something only when numbered is set. Until the record is closed, end equals
    // offset and ok is false, so a record that never gets its EndRecord is listed as failing at
    // its own start.
    struct Record {
        std::string kind;
        bool numbered = false;
        int number = 0;
        std::size_t offset = 0;
        std::size_t end = 0;
        bool ok = false;
        std::size_t depth = 0;
    };

    void BeginRecord(const char* kind, bool numbered, int number, std::size_t offset) override
    {
        // The index is noted before the record is added, so the list's size is exactly the index
        // it will get. Depth is the count of records still open around it: with A open, B gets
        // index 1 and depth 1.
        open_.push_back(records.size());
        // The values are matched to the fields of Record by position, so a change in the order of
        // the fields must be made here too.
        records.push_back({kind, numbered, number, offset, offset, false, open_.size() - 1});
    }
    // Closes the record opened last, which suits records that nest. An end without a begin is
    // ignored.
    void EndRecord(bool ok, std::size_t offset) override
    {
        if (open_.empty())
            return;
        Record& r = records[open_.back()];
        open_.pop_back();
        r.end = offset;
        r.ok = ok;
        // An inner record ends before the one around it, so the first failure seen is the
        // innermost, and the outer records that fail along with it do not replace it. The pointer
        // difference gives the index, and the 1 added keeps 0 free for "none": index 2 is stored
        // as 3.
        if (!ok && !failed)
            failed = &r - records.data() + 1;
    }

    std::vector<Record> records;
    std::size_t failed = 0; // 1 + the index of the innermost failing record, 0 when none failed

private:
    // Holds indices and not pointers, because adding to records can move its elements.
    std::vector<std::size_t> open_;
};

std::string Name(const CRecordList::Record& r) { return r.numbered ? r.kind + " " + std::to_string(r.number) : r.kind; }

// Lists each record the engine's own loader reads: offset, size, kind and
// number, nested as they are; a failing record with where the reader stopped.
int Dump(const std::vector<std::int32_t>& elements)
{
    std::vector<unsigned char> image;
    // This unpacking serves the size line and a message of its own; LoadAll below is given the
    // array itself and not this image.
    if (!partsengine::UnpackImageFromIntArray(elements, image)) {
        std::fprintf(stderr, "partsimg: the array does not unpack\n");
        return 1;
    }
    std::printf("image %zu bytes\n", image.size());
    partsengine::CGUIEngine engine;
    CRecordList list;
    // The list is filled while the loader runs. The result is kept until the records have been
    // printed, so a failed load still shows how far it came.
    const bool loaded = engine.LoadAll(elements, &list);
    for (const CRecordList::Record& r : list.records) {
        const std::string indent(r.depth * 2, ' ');
        if (r.ok)
            std::printf("%s@%zu +%zu %s\n", indent.c_str(), r.offset, r.end - r.offset, Name(r).c_str());
        else
            std::printf("%s@%zu %s fails, the reader stopped at %zu\n", indent.c_str(), r.offset, Name(r).c_str(),
                        r.end);
    }
    if (loaded) {
        std::printf("loaded\n");
        return 0;
    }
    // A load can fail without any record having been closed as failing, and then there is no
    // position to name.
    if (list.failed) {
        const CRecordList::Record& r = list.records[list.failed - 1];
        std::printf("load failed in %s (record at %zu), the reader stopped at %zu\n", Name(r).c_str(), r.offset, r.end);
    } else {
        std::printf("load failed\n");
    }
    return 1;
}

// Sets one byte of a file: a damaged image from a sound one.
int Poke(const char* path, const char* offsetText, const char* valueText)
{
    char* end = nullptr;
    // Base 0 takes decimal, hex and octal alike: 16, 0x10 and 020 are the same offset.
    const unsigned long long offset = std::strtoull(offsetText, &end, 0);
    // Must be worked out before the next conversion, which overwrites end. The test of the first
    // character turns away an empty text, where end would also point at the closing zero.
    const bool offsetOk = *offsetText && !*end;
    const unsigned long value = std::strtoul(valueText, &end, 0);
    std::vector<unsigned char> bytes;
    // The order matters: the file is read only once both numbers are good, and the offset is
    // compared after that, when bytes has its real size. The highest offset taken is the size less
    // one, so an empty file refuses them all.
    if (!offsetOk || !*valueText || *end || value > 255 || !ReadHostFile(path, bytes) || offset >= bytes.size()) {
        std::fprintf(stderr, "partsimg: cannot set byte %s of %s to %s\n", offsetText, path, valueText);
        return 1;
    }
    bytes[std::size_t(offset)] = static_cast<unsigned char>(value);
    return WriteHostFile(path, bytes) ? 0 : 1;
}

// Builds a state with several kinds of component and saves all of it, or component 5 alone. The
// setup is the same both ways; only the save call at the end differs.
int Sample(const char* path, bool onePart)
{
    partsengine::CGUIEngine engine;
    partsengine::CGUIControllerStack& stack = engine.Stack();
    stack.EnsureRoot();
    stack.GetRoot()->Parts().GetComponent(1)->Model().tag = 10;
    partsengine::CGUIComponent* part = stack.FindComponent(5);
    part->Model().tag = 50;
    part->Model().marginLeft = 4;
    part->Model().marginBottom = 2;
    part->Model().AddMoveMotion(0, 0, 10, 20, 0, 100, "");
    stack.FindComponent(6)->MakeWidgetView(partsengine::kListBoxView)->InsertItem(0, "item");
    part->SetParent(6);
    part->GetPartsView()->Parts().GetTextSprite(1)->AddText("text");
    // A widget of each kind with a record of its own.
    stack.FindComponent(7)->MakeWidgetView(partsengine::kButtonView)->model.SetText("ok");
    stack.FindComponent(8)->MakeWidgetView(partsengine::kCheckBoxView)->SetChecked(true);
    stack.FindComponent(9)->MakeWidgetView(partsengine::kLayoutBoxView);
    // The cast holds only because the view is made as kRadioButtonBoxView in the same expression,
    // so the kind and the cast must change together. The member, 8, is the check box made above.
    static_cast<partsengine::CGUIRadioButtonBoxView*>(
        stack.FindComponent(10)->MakeWidgetView(partsengine::kRadioButtonBoxView))
        ->AddMember(8);
    stack.PushLayer(stack.AllocateNumber(), -1);
    stack.CreateComponent()->SetAlphaClipperNumber(5);
    part->OnEvent(nullptr, partsengine::MakeEvent(partsengine::kClick, 1, 2, 1));
    engine.AddShake(3, 3, 0, 100);
    engine.AddMotionSound(2, 50);
    engine.BeginMotion();
    engine.Activities().Add("sample");
    std::vector<std::int32_t> elements;
    const bool saved = onePart ? engine.SavePart(5, elements) : engine.SaveAll(partsengine::SaveMode::All, elements);
    // After a failed save the file is not opened, so one already at that path keeps its contents.
    if (!saved || !WriteArray(path, elements)) {
        std::fprintf(stderr, "partsimg: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int Usage()
{
    std::fprintf(
        stderr,
        "usage: partsimg pack <image> <array> | unpack <array> <image> | dump <array> | poke <file> <offset> <byte> | "
        "sample <array> [part]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string verb = argv[1];
    if (verb == "dump" && argc == 3) {
        std::vector<std::int32_t> elements;
        if (!ReadArray(argv[2], elements)) {
            std::fprintf(stderr, "partsimg: cannot read %s\n", argv[2]);
            return 1;
        }
        return Dump(elements);
    }
    // Only the exact word "part" as the single extra argument picks the one part; with anything
    // else there, the whole state is written.
    if (verb == "sample")
        return Sample(argv[2], argc == 4 && std::strcmp(argv[3], "part") == 0);
    // Poke takes five arguments and so has to be matched before the test for four, which pack and
    // unpack share.
    if (verb == "poke" && argc == 5)
        return Poke(argv[2], argv[3], argv[4]);
    if (argc != 4)
        return Usage();
    if (verb == "pack") {
        std::vector<unsigned char> image;
        std::vector<std::int32_t> elements;
        // Each step runs only if the one before it succeeded, so the output is written only from a
        // complete conversion. One message covers all three steps and names the input.
        if (!ReadHostFile(argv[2], image) || !partsengine::PackImageToIntArray(image, elements) ||
            !WriteArray(argv[3], elements)) {
            std::fprintf(stderr, "partsimg: cannot pack %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (verb == "unpack") {
        std::vector<std::int32_t> elements;
        std::vector<unsigned char> image;
        if (!ReadArray(argv[2], elements) || !partsengine::UnpackImageFromIntArray(elements, image) ||
            !WriteHostFile(argv[3], image)) {
            std::fprintf(stderr, "partsimg: cannot unpack %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
