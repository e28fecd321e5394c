// Writes the motion list seeds (fuzz/corpus/motion_list_fuzzer) from lists
// set up as scripts set them: motion_list_seeds <folder>.
#include <cstdio>
#include <string>

#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/part_motion.h"

namespace {

// Builds three motion lists in memory, saves each into a byte image and writes each image as a
// file of its own in the folder named on the command line. The folder must already exist, since
// opening a file does not create it. A wrong argument count exits with 2, a failed write with 1,
// and success with 0.
template <class List>
bool Write(const std::string& folder, const char* name, const List& list)
{
    fileimage::CFileImageMaker image;
    list.Save(image);
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const auto& bytes = image.GetBuffer();
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that the file is closed even after a short write;
    // buffered bytes that fail to reach the disk show up here.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: motion_list_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    using namespace partsengine;

    CMotionDataList<float> straight;
    straight.Add({0.0f, 100.0f, 0, 500});
    straight.Add({100.0f, -20.5f, 600, 1000});

    CMotionDataList<float> curved;
    curved.Add({0.0f, 1.0f, 0, 250, "Ease"});
    curved.Add({1.0f, 0.0f, 250, 1000, "Bounce"});
    curved.Push();
    curved.Add({5.0f, 6.0f, 0, 0});

    CMotionDataIntList texts;
    texts.Add({0, 3, 0, 300, {}, "first"});
    texts.Add({3, 7, 300, 900, "Ease", "second"});

    const bool ok = Write(folder, "straight", straight) && Write(folder, "curved-pushed", curved) &&
                    Write(folder, "int-texts", texts);
    return ok ? 0 : 1;
}
