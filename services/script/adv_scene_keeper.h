#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class IVMStruct;

namespace anteater {

class CADVImageReader;

// One piece of a message: three integers, a text, sixteen integers.
class CADVMessageElement {
public:
    std::array<std::int32_t, 3> head{};
    std::string text;
    std::array<std::int32_t, 16> tail{};
};

class CADVMessage {
public:
    std::vector<CADVMessageElement> elements;
};

// A scene record: member 0 an integer, 1 a text, 2 messages, 3-7 integers,
// 8 and 9 integer lists. Their meaning is the script's.
class CADVScene {
public:
    std::int32_t number = 0;
    std::string text;
    std::vector<CADVMessage> messages;
    std::array<std::int32_t, 5> values{};
    std::vector<std::int32_t> list8;
    std::vector<std::int32_t> list9;

    // Reads the script struct; false at the first member of the wrong type.
    bool ReadStruct(IVMStruct* scene);
    // Writes into the script struct; false at the first failing check or set.
    bool WriteStruct(IVMStruct* scene) const;
    void AppendImage(std::vector<std::int32_t>& image) const;
    bool ReadImage(CADVImageReader& reader);
};

// The bounded list of scenes, oldest first.
class CADVSceneKeeper {
public:
    static constexpr std::size_t kMaxScenes = 500;

    // Reads the struct and appends the scene, then drops the oldest while 500 or more are held.
    bool AddScene(IVMStruct* scene);
    int GetNumofScene() const { return static_cast<int>(scenes_.size()); }
    bool GetScene(int index, IVMStruct* scene) const;
    void Clear() { scenes_.clear(); }

    // 65, 68, 83, 0, 3, the scene count, then each scene.
    std::vector<std::int32_t> MakeImage() const;
    // Replaces the scenes with those of the image; a scene that cannot be
    // read ends the load with false, keeping the scenes read before it.
    bool LoadImage(const std::int32_t* elements, std::size_t count);

    const std::deque<CADVScene>& Scenes() const { return scenes_; }

private:
    std::deque<CADVScene> scenes_;
};

} // namespace anteater
