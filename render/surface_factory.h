#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace surfacefactory {

// The SurfaceFactory component; it holds no state until its subsystem is built.
class CSurfaceFactory final : public CRefCounted<IInterface> {};

} // namespace surfacefactory

// The SurfaceFactory component as the main system lists it.
extern const ComponentDescriptor kSurfaceFactoryComponent;
// The slot's object without a reference added, or null.
surfacefactory::CSurfaceFactory* GetSurfaceFactoryComponent();
// The object with a reference added that the caller releases, or null.
surfacefactory::CSurfaceFactory* GetSurfaceFactory();
