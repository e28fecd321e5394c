#pragma once

namespace exfile {

// Carried by the EX readers and the definition list; it has no behaviour of its own.
class CDebugOutputWrapper {};

} // namespace exfile
