#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace qvkfactory {

// The QVKFactory component; it holds no state until its subsystem is built.
class CQVKFactory {
};

} // namespace qvkfactory

// Replaces the QVKFactory slot's object with a new one; always true.
bool CreateQVKFactoryComponent();
void ReleaseQVKFactoryComponent();
// The slot's object without a reference added, or null.
qvkfactory::CQVKFactory* GetQVKFactoryComponent();
// Script library "QVKFactory".
bool CallQVKFactoryFunction(int function, std::intptr_t* args, std::intptr_t* result);
// Whether every archive read so far carries the rebuilt mark (true with none).
bool AreAllQVKArchivesRebuilt();
