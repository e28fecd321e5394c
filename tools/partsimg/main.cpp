// partsimg: parts save images in script int arrays, to make and damage fixtures.
//   partsimg pack <image> <array>    byte image -> int-array container
//   partsimg unpack <array> <image>  int-array container -> byte image
//   partsimg dump <array>            loads a whole-state array and lists what it holds
//   partsimg sample <array> [part]   a small whole state (or one part of it) to start from
// An array file holds the elements as little-endian 32-bit integers.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "parts/core/gui_engine.h"
#include "parts/widgets/gui_view.h"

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
    std::vector<unsigned char> bytes(elements.size() * 4);
    for (std::size_t i = 0; i < elements.size(); ++i)
        bytes::StoreI32(bytes.data() + i * 4, elements[i]);
    return WriteHostFile(path, bytes);
}

void DumpLayer(const char* name, partsengine::CGUIController* layer)
{
    std::printf("%s %d input %s, %zu parts\n", name, layer->GetId(), layer->IsInputActive() ? "on" : "off",
                layer->Parts().Size());
    std::vector<std::int32_t> numbers;
    layer->Parts().CollectNumbers(numbers);
    for (int number : numbers) {
        partsengine::CGUIComponent* part = layer->Parts().FindComponent(number);
        const partsengine::CGUIModel& m = part->Model();
        std::printf("  part %d tag %d view %d at (%g, %g) z %d alpha %d parent %d children", number, m.tag,
                    part->GetViewType(), double(m.x), double(m.y), m.z, m.alpha, m.parent);
        for (int child : m.children)
            std::printf(" %d", child);
        std::printf("\n");
    }
}

int Dump(const std::vector<std::int32_t>& elements)
{
    std::vector<unsigned char> image;
    if (!partsengine::UnpackImageFromIntArray(elements, image)) {
        std::fprintf(stderr, "partsimg: the array does not unpack\n");
        return 1;
    }
    std::printf("image %zu bytes\n", image.size());
    partsengine::CGUIEngine engine;
    const bool loaded = engine.LoadAll(elements);
    std::printf("motion %s, time %d, length %d, %zu suspended sets\n", engine.playing ? "playing" : "stopped",
                engine.time, engine.length, engine.pushedTimes.size());
    partsengine::CGUIControllerStack& stack = engine.Stack();
    if (stack.GetRoot())
        DumpLayer("root", stack.GetRoot());
    for (partsengine::CGUIController* layer : stack.Layers())
        DumpLayer(layer == stack.GetCurrent() ? "layer (current)" : "layer", layer);
    const partsengine::CGUIMessageList& messages = engine.Messages();
    for (std::size_t i = 0; i < messages.Size(); ++i)
        std::printf("message part %d tag %d type %d, %zu arguments\n", messages.At(i).partNumber, messages.At(i).tag,
                    messages.At(i).type, messages.At(i).arguments.size());
    for (const std::string& name : engine.Activities().Names())
        std::printf("activity %s\n", name.c_str());
    if (!loaded) {
        std::printf("load failed\n");
        return 1;
    }
    return 0;
}

int Sample(const char* path, bool onePart)
{
    partsengine::CGUIEngine engine;
    partsengine::CGUIControllerStack& stack = engine.Stack();
    stack.EnsureRoot();
    stack.GetRoot()->Parts().GetComponent(1)->Model().tag = 10;
    partsengine::CGUIComponent* part = stack.FindComponent(5);
    part->Model().tag = 50;
    part->Model().AddMoveMotion(0, 0, 10, 20, 0, 100, "");
    stack.FindComponent(6)->MakeWidgetView(partsengine::kListBoxView)->InsertItem(0, "item");
    part->SetParent(6);
    part->GetPartsView()->Parts().GetTextSprite(1)->AddText("text");
    stack.PushLayer(stack.AllocateNumber(), -1);
    stack.CreateComponent()->SetAlphaClipperNumber(5);
    part->OnEvent(nullptr, partsengine::MakeEvent(partsengine::kClick, 1, 2, 1));
    engine.AddShake(3, 3, 0, 100);
    engine.AddMotionSound(2, 50);
    engine.BeginMotion();
    engine.Activities().Add("sample");
    std::vector<std::int32_t> elements;
    const bool saved = onePart ? engine.SavePart(5, elements) : engine.SaveAll(partsengine::SaveMode::All, elements);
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
        "usage: partsimg pack <image> <array> | unpack <array> <image> | dump <array> | sample <array> [part]\n");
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
    if (verb == "sample")
        return Sample(argv[2], argc == 4 && std::strcmp(argv[3], "part") == 0);
    if (argc != 4)
        return Usage();
    if (verb == "pack") {
        std::vector<unsigned char> image;
        std::vector<std::int32_t> elements;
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
