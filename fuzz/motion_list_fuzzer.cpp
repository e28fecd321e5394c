// Feeds arbitrary motion list records to the float and int lists: each is
// loaded, walked at times across and beyond its segments, pushed and popped,
// and saved; what a successful load saves must load again to the same bytes.
// The curves come from the main EX file, which this target has none of: a
// curve name gives the factor of a missing table.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/part_motion.h"

namespace {

template <class List>
std::vector<unsigned char> Saved(const List& list)
{
    fileimage::CFileImageMaker image;
    list.Save(image);
    return image.GetBuffer();
}

template <class List>
void Walk(List& list)
{
    // INT_MIN for an empty list: one before it is held there.
    const int latest = list.GetLatestEndTime();
    const int before = latest == INT_MIN ? latest : latest - 1;
    for (int t : {INT_MIN, -1, 0, 1, 250, 1000, latest / 2, before, latest, INT_MAX})
        (void)list.GetValue(t);
}

template <class List>
void Exercise(const std::uint8_t* data, std::size_t size)
{
    List list;
    fileimage::CFileImageAnalyser image(data, size);
    if (!list.Load(image))
        return;
    Walk(list);
    const std::vector<unsigned char> first = Saved(list);
    List again;
    fileimage::CFileImageAnalyser reread(first.data(), first.size());
    if (!again.Load(reread) || Saved(again) != first)
        std::abort();
    list.Push();
    list.SortByBeginTime();
    Walk(list);
    list.Pop();
    Walk(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Exercise<partsengine::CMotionDataList<float>>(data, size);
    Exercise<partsengine::CMotionDataIntList>(data, size);
    partsengine::CMotionDataIntList ints;
    fileimage::CFileImageAnalyser image(data, size);
    if (ints.Load(image)) {
        for (int t : {-1, 0, 500, INT_MAX}) {
            (void)ints.GetValueAsFloat(t);
            (void)ints.GetIndexValue(t);
            (void)ints.GetStringValue(t);
        }
    }
    return 0;
}
