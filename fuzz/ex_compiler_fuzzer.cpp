// Compiles arbitrary bytes as EX source text held in memory, then walks what
// was made with the lookups the EX file object uses.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/ex/define_data_list.h"
#include "data/ex_text/ex_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    exfile::CDefineDataList list;
    exfile::CEXCompiler compiler;
    // The result is not looked at: whatever the list holds afterwards is walked, even if the
    // source was refused. The view carries its own length, as the input has no terminating zero.
    compiler.CompileMemory(list, std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> names;
    // Handles count from 1, so the last one equals GetCount().
    for (std::int32_t h = 1; h <= list.GetCount(); ++h) {
        const exfile::CDefineData* d = list.Get(h);
        if (!d)
            continue;
        const std::string name = d->GetName();
        list.FindHandle(name);
        if (d->type == exfile::kEXTable) {
            list.FindRowByIntKey(*d, 1);
            list.FindRowByStringKey(*d, name);
            for (const auto& format : d->formats)
                list.FindColumnByName(*d, format.GetName());
        } else if (d->type == exfile::kEXTree && d->tree) {
            list.GetTreeBranchNames(name, names);
            // Leaves are asked for by dotted path: child "b" of tree "a" gives "a.b". Only the
            // first level of children is visited.
            for (const auto& child : d->tree->children)
                list.GetTreeLeafNames(name + "." + child->GetName(), names);
        }
    }
    return 0;
}
