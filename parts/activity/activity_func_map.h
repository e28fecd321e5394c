#pragma once
#include <map>
#include <string>

namespace partsengine {

// One table of an activity's function maps: function name to value, in byte order.
class CActivityFuncMap {
public:
    virtual ~CActivityFuncMap() = default;
    // The value, or "" when the name is absent.
    const std::string& Get(const std::string& name) const;
    // The entry at the index in name order; false (nothing written) outside 0..count-1.
    bool GetAt(int index, std::string& name, std::string& value) const;

    std::map<std::string, std::string> entries;
};

} // namespace partsengine
