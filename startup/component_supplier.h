#pragma once
#include "base/interfaces/i_main_system.h"

namespace kelp0 {

// Answers components and plug-in libraries with services by interface GUID.
// Main thread only: the count is a plain counter.
class CComponentSupplier : public IComponentSupplier {
public:
    int AddRef() override { return ++refs_; }
    int Release() override;
    IMainSystem* GetMainSystem() override;
    void* QueryInterface(const GUID& id) override;

private:
    int refs_ = 1;
};

} // namespace kelp0
