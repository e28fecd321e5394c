#pragma once
#include <string>
#include <vector>

#include "parts/flat/parts_file_access.h"

namespace partsengine {

// Finds and stores activity files: the game's activity archive, and in
// development mode loose files in "Data\Activity", looked at first and the
// only place written.
class CActivityEngine {
public:
    virtual ~CActivityEngine() = default;
    bool Init() { return files_.Init(); }
    bool IsReady() const { return files_.IsReady(); }
    bool Exists(const std::string& name) const;
    // The loose file of the lower-cased stem (development mode), else the
    // archive entry of the name as given (a developer message when missing).
    bool ReadFile(const std::string& name, std::vector<unsigned char>& bytes) const;
    // Development mode only: the loose file of the stem as given, which must
    // name a file of the folder itself (no separator, drive or "..").
    bool WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const;

private:
    std::string LoosePath(const std::string& stem) const;

    CPartsFileAccess files_{"Pact.qvk", qvkfactory::kActivityArchive, "Activity"};
};

} // namespace partsengine
