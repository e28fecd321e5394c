#pragma once
#include <string>
#include "platform/dynlib/dynlib.h"

namespace kelp3vm {

// One library of the binding loop: its name and the loaded module found for it.
class CHLLBinder {
public:
    explicit CHLLBinder(const std::string& name);
    virtual ~CHLLBinder() = default;

    bool HasModule() const { return module_ != nullptr; }
    // The module's export of that name; null when there is none.
    void* FindExport(const std::string& function) const;

private:
    std::string name_;
    platform::dynlib::Module module_ = nullptr;
};

} // namespace kelp3vm
