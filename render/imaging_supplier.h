#pragma once
#include "base/interfaces/i_main_system.h"

// A component supplier that offers only the imaging components (the surface
// factory and Graph), for programs that run one engine outside the main system.
IComponentSupplier& GetImagingSupplier();
