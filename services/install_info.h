#pragma once
#include "base/component/component_descriptor.h"

// Script library "InstallInfo", without a component of its own.
extern const ComponentDescriptor kInstallInfoLibrary;
