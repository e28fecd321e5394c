#pragma once
#include <map>
#include <string>
#include <vector>

#include "base/interfaces/vm_debug.h"

namespace kelp3vm {

class CJabFile;

// The image's functions by number and by name, for the debugger and system.ExistFunc.
class CVMFuncList : public IVMFuncList {
public:
    // Rebuilt after every image load; of two functions with one name the higher number wins.
    void Rebuild(const CJabFile& image);

    int GetCount() override;
    const char* GetName(int function) override;
    int Find(const char* name) override;

private:
    std::vector<std::string> names_;
    std::map<std::string, int> byName_;
};

} // namespace kelp3vm
