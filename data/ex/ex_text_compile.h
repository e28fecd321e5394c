#pragma once
#include <cstddef>
#include <string>

#include "data/ex/define_data_list.h"

// The EX text compiler as the EX file object calls it: each compiles into the
// list (which it does not clear) and appends its reports to the log.
namespace exfile {

bool CompileEXTextFolder(const std::string& folder, CDefineDataList& list, std::string& log);
bool CompileEXTextFile(const std::string& path, CDefineDataList& list, std::string& log);
bool CompileEXTextMemory(const char* bytes, std::size_t size, CDefineDataList& list, std::string& log);

} // namespace exfile
