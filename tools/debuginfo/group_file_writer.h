#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes the variable watch's group files (".DebugV"): the magic "JDG3",
// version 1, the record count, then per global its name, the path of the
// source that declares it (both NUL-terminated Shift-JIS) and 16 bytes.
// The watch groups a global by the folder between its path's first and second
// backslash. Damaged files are made on purpose for the tests.
namespace debuginfo {

struct GroupRecord {
    std::string name; // Shift-JIS
    std::string path; // Shift-JIS, '\' separated
};

struct GroupDamage {
    std::string magic = "JDG3";
    std::int32_t version = 1;
    std::optional<std::int32_t> count{}; // the count written in place of the records' number
    std::optional<std::size_t> cut{};    // the file ends after this many bytes
};

std::vector<unsigned char> MakeGroupFile(const std::vector<GroupRecord>& records, const GroupDamage& damage = {});

// A readable description, one statement a line (';' starts a comment; texts
// quoted, UTF-8, stored as Shift-JIS):
//   var "name" "path"   a record
//   magic "XXXX" | version N | count N | cut N   damage
bool ParseGroupDescription(const std::string& text, std::vector<GroupRecord>& records, GroupDamage& damage,
                           std::string& error);

} // namespace debuginfo
