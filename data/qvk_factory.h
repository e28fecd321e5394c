#pragma once
#include <cstdint>
#include <map>

#include "base/component/ref_counted.h"
#include "data/qvk/qvk_interfaces.h"

namespace qvkfactory {

class CQVKFile;

// The archive factory component: one archive object per archive number,
// each held with one reference until the factory goes.
class CQVKFactory : public CRefCounted<IQVKFactory> {
public:
    bool Exist(const char* name) override;
    bool Open(int number, const char* name) override;
    IQVKFile* Get(int number) override;

    CQVKFile* GetFile(int number);
    // Whether every archive object carries the rebuilt mark (true with none).
    bool AreAllRebuilt() const;

protected:
    ~CQVKFactory() override;

private:
    std::map<std::int32_t, CQVKFile*> files_;
};

} // namespace qvkfactory

// Replaces the QVKFactory slot's object with a new, empty one; always true.
bool CreateQVKFactoryComponent();
void ReleaseQVKFactoryComponent();
// The slot's object without a reference added, or null.
qvkfactory::CQVKFactory* GetQVKFactoryComponent();
// Script library "QVKFactory"; false for an unknown function or with no factory.
bool CallQVKFactoryFunction(int function, std::intptr_t* args, std::intptr_t* result);
// Whether every archive read so far carries the rebuilt mark (true with none).
bool AreAllQVKArchivesRebuilt();
