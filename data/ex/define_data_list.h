#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ex/ex_data.h"

namespace exfile {

// Drops every double-quote character; a '\' takes the byte after it literally.
std::string UnquoteName(std::string_view text);
// Splits a dotted tree path into unquoted components; quoted stretches and
// double-byte characters never split, a trailing '.' adds no empty component.
std::vector<std::string> SplitTreePath(std::string_view path);

// The definitions of one EX file with the lookups its callers use.
class CDefineDataList : public CDefineDataFactory {
public:
    // Handle of an (unquoted) name whose definition exists, or 0.
    std::int32_t FindHandle(std::string_view text) const;
    // Row of the first row whose key cell equals the key, or -1.
    std::int32_t FindRowByIntKey(const CDefineData& table, std::int32_t key) const;
    std::int32_t FindRowByStringKey(const CDefineData& table, std::string_view key) const;
    // Index of the first column format of that plain name, or -1.
    std::int32_t FindColumnByName(const CDefineData& table, std::string_view name) const;
    // Plain names of the children at the path without (branches) or with (leaves) a value.
    bool GetTreeBranchNames(std::string_view path, std::vector<std::string>& names) const;
    bool GetTreeLeafNames(std::string_view path, std::vector<std::string>& names) const;

private:
    bool CollectTreeNames(std::string_view path, bool leaves, std::vector<std::string>& names) const;
};

} // namespace exfile
