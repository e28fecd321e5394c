#pragma once
#include "base/interfaces/i_graph_engine.h"

namespace testsupport {

// The main system's two display options, kept as they are set; other numbers are refused.
class FakeOption final : public IDXOption {
public:
    bool Set(int option, int value) override
    {
        if (option < 0 || option > 1)
            return false;
        values[option] = value;
        return true;
    }
    bool Get(int option, int& value) override
    {
        if (option < 0 || option > 1)
            return false;
        value = values[option];
        return true;
    }
    int values[2] = {0, 0};
};

} // namespace testsupport
