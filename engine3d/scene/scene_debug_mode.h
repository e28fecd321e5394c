#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sealengine {

// A scene's debug settings, set by the script by index and read by the scene
// view and the instance views. Six entries, all 0, for a new scene.
class CDebugMode : public std::vector<std::int32_t> {
public:
    static constexpr std::size_t kSettingCount = 6;

    CDebugMode() : std::vector<std::int32_t>(kSettingCount, 0) {}
    virtual ~CDebugMode() = default;

    // A setting past the end (or a negative index) reads as 0.
    std::int32_t Get(int index) const
    {
        return index >= 0 && std::size_t(index) < size() ? (*this)[std::size_t(index)] : 0;
    }
};

} // namespace sealengine
