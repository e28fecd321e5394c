// The PartsEngine declaration the assembler reads is kept byte for byte:
// scripts bind its functions by their places.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "parts/engine/library/parts_library.h"
#include "tests/support/build_paths.h"

namespace partsengine {
namespace {

TEST(PartsDeclaration, MatchesTheRecordedDeclaration)
{
    std::ifstream in(testsupport::SourceDir() + "/tests/parts/engine/library/parts_engine_declaration.qasm",
                     std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(PartsEngineDeclaration(), recorded.str());
}

} // namespace
} // namespace partsengine
