// Feeds arbitrary arrays to the parts engine's function 0: each call takes a
// sub-function number, three arrays of any length and element type, and
// their elements from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/parts_library.h"

namespace {

// Turns the input into up to 32 library calls on one engine, then updates that engine and saves
// its state. Input deals out the bytes, and Array and Text serve as the script arrays and strings
// the calls receive. The arrays are made anew for each call and freed after it, while the engine
// lives through the whole run, so a call can meet what earlier ones left behind.
class Text final : public IString {
public:
    const char* Get() override { return text.c_str(); }
    // Null is stored as an empty text, because a std::string must not be assigned from a null
    // pointer.
    void Set(const char* t) override { text = t ? t : ""; }
    std::string text;
};

// An array of ints (0), floats (1) or strings (2); elements of another type are not there.
class Array final : public IVMArray {
public:
    // All three vectors get the same length whatever the kind, which is why In can check the index
    // against ints_ alone.
    Array(int kind, std::size_t count) : kind_(kind), ints_(count), floats_(count), texts_(count) {}
    int GetType() override { return 10 + kind_; }
    const char* GetStructName() override { return ""; }
    int GetNumof() override { return int(ints_.size()); }
    int GetRank() override { return 1; }
    int* GetIntPointer(int i) override { return kind_ == 0 && In(i) ? &ints_[std::size_t(i)] : nullptr; }
    float* GetFloatPointer(int i) override { return kind_ == 1 && In(i) ? &floats_[std::size_t(i)] : nullptr; }
    IString* GetString(int i) override { return kind_ == 2 && In(i) ? &texts_[std::size_t(i)] : nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    // The comma expression stores the value and then yields true, so writing 0 still counts as a
    // success.
    bool SetInt(int i, int v) override { return kind_ == 0 && In(i) && (ints_[std::size_t(i)] = v, true); }
    bool SetFloat(int i, float v) override { return kind_ == 1 && In(i) && (floats_[std::size_t(i)] = v, true); }
    bool SetString(int i, const char* t) override
    {
        return kind_ == 2 && In(i) && (texts_[std::size_t(i)].Set(t), true);
    }
    // Resizing and freeing are refused, so the length stays as constructed.
    bool Alloc(const int*, int) override { return false; }
    bool Realloc(const int*, int) override { return false; }
    bool Free() override { return false; }

    int kind_;
    std::vector<int> ints_;
    std::vector<float> floats_;
    std::vector<Text> texts_;

private:
    bool In(int i) const { return i >= 0 && std::size_t(i) < ints_.size(); }
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t Word()
    {
        std::int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        // Small numbers are the interesting ones: part numbers, slots, indexes.
        return (v & 0x100) ? v : v % 64 - 8;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    partsengine::CGUIEngine engine;
    engine.Stack().EnsureRoot();
    for (int call = 0; call < 32 && !in.Empty(); ++call) {
        const int number = in.Byte() % 176; // a few beyond the last sub-function
        const std::uint8_t shape = in.Byte();
        std::unique_ptr<Array> arrays[3];
        for (int a = 0; a < 3; ++a) {
            // Mostly the right element type; sometimes another, sometimes none.
            const int kind = (shape >> (2 * a)) & 3;
            // Such a slot is passed as null and takes no length byte from the input.
            if (kind == 3 && (shape & 0x40))
                continue;
            // Two bits of shape per slot give its kind, used only when 0x80 is set; otherwise
            // slots 0, 1 and 2 hold ints, floats and strings. Shape 0x81 makes slot 0 floats and
            // the other two ints. Lengths run from 0 to 39.
            arrays[a] = std::make_unique<Array>(kind == 3 ? a : (shape & 0x80) ? kind % 3 : a, in.Byte() % 40);
            for (std::size_t i = 0; i < arrays[a]->ints_.size(); ++i) {
                // Each element uses nine bytes whatever the kind, so changing only an array's type
                // does not shift the input that follows.
                arrays[a]->ints_[i] = in.Word();
                arrays[a]->floats_[i] = float(in.Word()) / 4.0f;
                arrays[a]->texts_[i].text = std::string(1, char('a' + in.Byte() % 4));
            }
        }
        partsengine::PartsRefDispatch(engine, number, arrays[0].get(), arrays[1].get(), arrays[2].get());
    }
    engine.Update(16, false, true);
    std::vector<std::int32_t> saved;
    engine.SaveAll(partsengine::SaveMode::All, saved);
    return 0;
}
