#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes XXI tables the run-time's loaders read: the stored text form (plain
// text through the one byte transform) and the binary "XI2" form.
namespace xxipack {

// Plain table text as it is stored on disk.
std::vector<unsigned char> EncodeText(const std::string& plainText);
// Stored text back to plain text.
std::string DecodeText(const std::vector<unsigned char>& stored);

// A binary table. The counts are written as given, so a table may declare
// more than it holds; cells and strings are row by row.
struct BinaryTable {
    std::string tag = "XI2";
    std::int32_t version = 1;
    std::int32_t numofLink = 0;
    std::int32_t numofDWORD = 0;
    std::int32_t numofString = 0;
    std::vector<std::int32_t> cells;
    std::vector<std::string> strings;
    std::vector<std::pair<std::string, std::int32_t>> data;
    // The data count written; -1 writes the number of data values.
    std::int32_t dataCount = -1;
};

std::vector<unsigned char> EncodeBinary(const BinaryTable& table);

// A stored text table as a binary table, read with the run-time's text loader.
bool TextToBinary(const std::vector<unsigned char>& stored, BinaryTable& table, std::string& error);

} // namespace xxipack
