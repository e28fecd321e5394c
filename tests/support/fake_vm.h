#pragma once
#include <functional>

#include "base/interfaces/i_main_system.h"

namespace testsupport {

// What the stand-in script machine does when the main system starts and runs
// it, and what it counted. By default its start makes the components and its
// run returns at once.
struct FakeVMScript {
    std::function<bool(IMainSystem*, IInitMainSystem*)> init = [](IMainSystem*, IInitMainSystem* components) {
        return components->InitComponents();
    };
    std::function<void(IMainSystem*)> run;
    bool makesMachine = true;     // false: the VM module is left without a machine
    bool answersDebugMode = true; // whether it has the debug-mode view
    bool answersDebugViews = true; // whether it hands out the debugger's views (empty ones)
    bool debugMode = false;
    int messageCount = 0;

    int created = 0;
    int inits = 0;
    int runs = 0;
};

// While it lives, the main system starts stand-in machines that follow `script`.
class ScopedFakeVM {
public:
    explicit ScopedFakeVM(FakeVMScript& script);
    ~ScopedFakeVM();
    ScopedFakeVM(const ScopedFakeVM&) = delete;
    ScopedFakeVM& operator=(const ScopedFakeVM&) = delete;
};

} // namespace testsupport
