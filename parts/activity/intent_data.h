#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// A named intent of an activity: its strings in the order added and one value.
class CIntentData {
public:
    virtual ~CIntentData() = default;

    std::vector<std::string> strings;
    std::int32_t value = 0;
};

} // namespace partsengine
