#pragma once
#include <cstdint>
#include <map>

#include "base/component/component_descriptor.h"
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

// The QVKFactory component as the main system lists it, with its script library
// "QVKFactory" (every function fails while no factory exists).
extern const ComponentDescriptor kQVKFactoryComponent;
// The slot's object without a reference added, or null.
qvkfactory::CQVKFactory* GetQVKFactoryComponent();
// Whether every archive read so far carries the rebuilt mark (true with none).
bool AreAllQVKArchivesRebuilt();
