#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace surfacefactory {

// The SurfaceFactory component; it holds no state until its subsystem is built.
class CSurfaceFactory final : public CRefCounted<IInterface> {};

} // namespace surfacefactory

// Replaces the SurfaceFactory slot's object with a new one; always true.
bool CreateSurfaceFactoryComponent();
void ReleaseSurfaceFactoryComponent();
// The slot's object without a reference added, or null.
surfacefactory::CSurfaceFactory* GetSurfaceFactoryComponent();
// The object with a reference added that the caller releases, or null.
surfacefactory::CSurfaceFactory* GetSurfaceFactory();
