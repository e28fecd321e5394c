#pragma once
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vm/heap/page_manager.h"

namespace heaptest {

// Records every constructor/destructor call as (function, instance page).
class RecordingHost : public kelp3vm::IPageHost {
public:
    bool CallMethod(int function, int thisPage) override
    {
        calls.emplace_back(function, thisPage);
        return function != failingFunction;
    }
    std::vector<std::pair<int, int>> calls;
    int failingFunction = -100;
};

// A small image layout: functions 0..2, struct types below; function numbers
// 10.. are the constructors and destructors.
inline kelp3vm::SHeapLayout MakeLayout()
{
    using kelp3vm::SHeapVariable;
    kelp3vm::SHeapLayout layout;
    layout.functions = {
        {},                                      // 0: no locals
        {{10, -1}, {12, -1}, {18, -1}, {0, -1}}, // 1: int, string, ref int (page, index)
        {{14, -1}, {63, -1}, {13, 0}, {21, -1}}, // 2: int[], delegate, struct Inner, ref struct
    };
    layout.structs = {
        {"Inner", 10, 11, {{10, -1}, {12, -1}}},                   // 0
        {"Outer", 12, 13, {{13, 0}, {16, -1}, {13, 0}, {63, -1}}}, // 1
        {"Loop", -1, -1, {{13, 2}}},                               // 2: contains itself
        {"Bare", -1, -1, {{10, -1}, {18, -1}, {10, -1}}},          // 3
    };
    layout.globals = {{10, -1}, {13, 1}, {12, -1}};
    return layout;
}

class HeapTest : public ::testing::Test {
protected:
    HeapTest() : manager(&host, &layout) {}

    kelp3vm::CPage* Page(int n) { return manager.GetPage(n); }
    int Slot(int page, int index)
    {
        std::int32_t v = -12345;
        EXPECT_TRUE(manager.GetSlot(page, index, v));
        return v;
    }
    int StringPage(const char* text)
    {
        int n = -1;
        EXPECT_TRUE(manager.NewStringPageFromText(text, n));
        return n;
    }
    std::string Text(int page) { return Page(page) ? Page(page)->GetText() : "<none>"; }

    kelp3vm::SHeapLayout layout = MakeLayout();
    RecordingHost host;
    kelp3vm::CPageManager manager;
};

} // namespace heaptest
