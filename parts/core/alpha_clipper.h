#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace partsengine {

// Which part numbers serve as alpha clippers and how many parts name each; an
// entry stays once made, also at count 0.
class CAlphaClipperManager {
public:
    virtual ~CAlphaClipperManager() = default;
    bool Has(int number) const { return uses_.count(number) != 0; }
    int GetCount(int number) const;
    void AddUse(int number) { ++uses_[number]; }
    void RemoveUse(int number);
    void Clear() { uses_.clear(); }
    const std::map<std::int32_t, std::int32_t>& Entries() const { return uses_; }

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

private:
    std::map<std::int32_t, std::int32_t> uses_;
};

// The text boxes' access to the clipboard.
class CClipboardWrapper {
public:
    virtual ~CClipboardWrapper() = default;
    void SetText(const std::string& text);
    std::string GetText();
};

} // namespace partsengine
