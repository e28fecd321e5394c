/*
 * Copies the function names out of an image into a table by number and a map from name to number,
 * which the look-ups then read.
 */
#include "vm/debug/vm_func_list.h"

#include "vm/image/jab_file.h"

namespace kelp3vm {

void CVMFuncList::Rebuild(const CJabFile& image)
{
    names_.clear();
    byName_.clear();
    for (int i = 0; i < image.GetFunctionCount(); ++i) {
        const CFunction* f = image.GetFunction(i);
        // A null function still takes an entry, keeping positions equal to function numbers.
        names_.push_back(f ? f->name : std::string());
        byName_[names_.back()] = i;
    }
}

int CVMFuncList::GetCount() { return static_cast<int>(names_.size()); }

const char* CVMFuncList::GetName(int function)
{
    if (function < 0 || static_cast<std::size_t>(function) >= names_.size())
        return nullptr;
    // The pointer lasts only until the next Rebuild.
    return names_[static_cast<std::size_t>(function)].c_str();
}

int CVMFuncList::Find(const char* name)
{
    if (!name)
        return -1;
    const auto found = byName_.find(name);
    return found == byName_.end() ? -1 : found->second;
}

} // namespace kelp3vm
