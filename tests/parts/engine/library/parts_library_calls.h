#pragma once
// Calls into the PartsEngine library as a script makes them, for its tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "parts/engine/library/parts_library.h"
#include "tests/support/fake_script_values.h"

namespace partsengine::librarycalls {

using testsupport::FakeArray;
using testsupport::FakeString;

// The result word of a call that wrote none.
constexpr std::intptr_t kUntouched = 0x5A5A5A5A;

// The function of that number with those argument words, through the library's dispatch.
inline std::intptr_t Call(int number, std::vector<std::intptr_t> args = {})
{
    args.push_back(0);
    std::intptr_t result = kUntouched;
    EXPECT_TRUE(CallPartsEngineFunction(number, args.data(), &result)) << number;
    return result;
}

inline float CallFloat(int number, std::vector<std::intptr_t> args)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(Call(number, std::move(args))));
}

struct Ref {
    FakeArray<int> ints{std::vector<int>(16, 0)};
    FakeArray<float> floats{std::vector<float>(8)};
    FakeArray<FakeString> strings{{"", "", "", ""}};

    // Function 0 through the library's dispatch, as a script calls it.
    std::intptr_t Call(int sub, IVMArray* i, IVMArray* f, IVMArray* s)
    {
        std::intptr_t words[] = {sub, reinterpret_cast<std::intptr_t>(i), reinterpret_cast<std::intptr_t>(f),
                                 reinterpret_cast<std::intptr_t>(s)};
        std::intptr_t result = 0x5A5A;
        EXPECT_TRUE(CallPartsEngineFunction(0, words, &result));
        return result;
    }
    std::intptr_t Call(int sub, std::vector<int> in = {})
    {
        std::copy(in.begin(), in.end(), ints.values.begin());
        return Call(sub, &ints, &floats, &strings);
    }
    int& I(int k) { return ints.values[std::size_t(k)]; }
};

} // namespace partsengine::librarycalls
