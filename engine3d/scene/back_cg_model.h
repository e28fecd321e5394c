#pragma once
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/math/vector_math.h"

namespace sealengine {

// One background picture drawn behind a scene: a game CG by number or an
// image file by name (at most one of the two names it).
struct BackCGRecord {
    std::string name;  // without extension
    int cgNumber = -1; // -1 when named by file or empty
    float alpha = 1.0f;
    math::Vector3 position{0, 0, 0}; // x, y in pixels from the viewport's corner
    float sizeFactor = 1.0f;
    float scrollFactor = 1.0f;
    bool visible = true;
};

// A scene's back CG slots: 16 new, or as many as a loaded scene brought.
class CBackCGModel {
public:
    static constexpr int kDefaultCount = 16;

    CBackCGModel();

    int Count() const { return int(records.size()); }
    // Null for a slot outside the records.
    BackCGRecord* Record(int index);
    const BackCGRecord* Record(int index) const;

    std::string GetName(int index) const;             // empty for a bad index
    math::Vector3 GetPosition(int index) const;       // zero for a bad index
    bool SetName(int index, const std::string& name); // clears the number
    bool SetNumber(int index, int number);            // empties the name

    // Count, then each record.
    bool Write(fileimage::CFileImageMaker& image) const;
    bool Read(fileimage::CFileImageAnalyser& image);

    std::vector<BackCGRecord> records;
};

} // namespace sealengine
