// Feeds arbitrary activity files to the unpacking and the activity reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parts/activity/activity_data_list.h"
#include "parts/activity/activity_file.h"
#include "parts/engine/gui_engine.h"

// Unpacks the input and reads the image as an activity called "file" into the part stack of a
// fresh engine. An activity that reads is taken through one engine update and then removed again;
// input that does not unpack ends the run before an engine is made.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> file(data, data + size);
    std::vector<unsigned char> image;
    if (!partsengine::UnpackActivityFile(file, image))
        return 0;
    partsengine::CGUIEngine engine;
    engine.Stack().EnsureRoot();
    partsengine::CActivityDataList list;
    fileimage::CFileImageAnalyser reader(image.data(), image.size());
    if (list.ReadActivity("file", reader, &engine.Stack())) {
        engine.Update(16, false, true);
        std::vector<std::int32_t> tags;
        list.Remove("file", &engine.Stack(), tags);
    }
    return 0;
}
