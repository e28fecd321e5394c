#pragma once
#include <cstdint>
#include <vector>

#include "base/interfaces/vm_global.h"

namespace kelp3vm {

class CPage;
struct Variable;

// IVMGlobal over the global page; the names come from the image's global list.
class CVMGlobalWrapper : public IVMGlobal {
public:
    CVMGlobalWrapper(CPage* page, const std::vector<Variable>* globals) : page_(page), globals_(globals) {}

    const char* GetName(int index) override;
    int GetNumof() override;
    int GetType(int index) override;
    std::intptr_t Get(int index) override;
    // Globals holding pages other than strings are refused: a raw word there
    // would orphan the old page and let a later release free a stranger.
    bool Set(int index, const void* value) override;

private:
    bool IsIndex(int index) const;

    CPage* page_;
    const std::vector<Variable>* globals_;
};

} // namespace kelp3vm
