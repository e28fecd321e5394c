#pragma once
#include <string>

namespace qvkfactory {

// The look-up key of an entry name or pattern: extension removed (the last
// '.' after the last '\'), ASCII letters lower-cased, every '/' made '\'.
// Two-byte Shift-JIS characters are kept whole.
std::string NormalizeEntryName(const std::string& name);

// The archive file of a name: the base folder, one '\', the name without its
// extension, ".qvk".
std::string MakeArchivePath(const std::string& name);

} // namespace qvkfactory
