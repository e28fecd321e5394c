#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes/byte_writer.h"
#include "data/ex/define_data_list.h"

// Writes binary EX files, the inverse of the run-time's reader.
namespace exc {

// Little-endian field builder for record bodies.
class CEXRecordBuilder {
public:
    CEXRecordBuilder& Int(std::int32_t value);
    CEXRecordBuilder& Float(float value);
    // A text field: its length, then its bytes.
    CEXRecordBuilder& Text(const std::string& text);
    CEXRecordBuilder& Bytes(const std::vector<unsigned char>& bytes);
    const std::vector<unsigned char>& Get() const { return writer_.GetBuffer(); }

private:
    bytes::CByteWriter writer_;
};

// Frames already encoded records (type, size, body each, back to back) as a
// whole file: header block ("EXTF", version 1, count, then headerPadding
// zero bytes), then the data block packed with zlib and scrambled.
std::vector<unsigned char> PackEXFile(const std::vector<unsigned char>& records, std::int32_t count,
                                      std::size_t headerPadding = 0);

// Encodes every definition that is not a cell, list element or tree leaf
// value of another, in handle order. False (with the reason in error) for what
// the reader would refuse or the format cannot hold: rows of a table with
// different cell counts, or a cell of a nested-table column that is not a table.
bool WriteEXBinary(const exfile::CDefineDataList& list, std::vector<unsigned char>& file, std::string& error);

} // namespace exc
