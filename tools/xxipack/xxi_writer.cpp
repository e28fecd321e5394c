/*
 * Turns table text into its stored form and back, and writes tables in the binary layout. The byte
 * transform and the text parser are the ones in render/xxi, so this code holds no second copy of
 * either. TextToBinary fills a BinaryTable from a loaded text table, and EncodeBinary then lays
 * that table out field by field; the order of its writes is the file format.
 */
#include "tools/xxipack/xxi_writer.h"

#include "render/xxi/xxi_app.h"
#include "render/xxi/xxi_text_transform.h"

namespace xxipack {
namespace {

// Lowest byte first, whatever the host's byte order: 258 becomes 02 01 00 00. The value is made
// unsigned so that the shifts are plain bit moves for negative numbers too; -1 becomes FF FF FF
// FF.
void PutWord(std::vector<unsigned char>& out, std::int32_t value)
{
    const auto word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(word >> shift));
}

// The terminating zero is the only mark of where a text ends, as no length is written.
void PutText(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

} // namespace

std::vector<unsigned char> EncodeText(const std::string& plainText)
{
    std::vector<unsigned char> stored(plainText.begin(), plainText.end());
    xxi::EncodeText(stored.data(), stored.size());
    return stored;
}

std::string DecodeText(const std::vector<unsigned char>& stored)
{
    // The transform works in place, so it runs on a copy and the caller's bytes stay as they are.
    std::vector<unsigned char> plain = stored;
    xxi::DecodeText(plain.data(), plain.size());
    return {plain.begin(), plain.end()};
}

std::vector<unsigned char> EncodeBinary(const BinaryTable& table)
{
    std::vector<unsigned char> out;
    PutText(out, table.tag);
    PutWord(out, table.version);
    PutWord(out, table.numofLink);
    PutWord(out, table.numofDWORD);
    PutWord(out, table.numofString);
    // Any negative dataCount means the real number of entries. A count of 0 or more is written as
    // given, while the loop below still writes each entry there is.
    PutWord(out, table.dataCount < 0 ? std::int32_t(table.data.size()) : table.dataCount);
    for (std::int32_t cell : table.cells)
        PutWord(out, cell);
    for (const std::string& text : table.strings)
        PutText(out, text);
    for (const auto& [key, value] : table.data) {
        PutText(out, key);
        PutWord(out, value);
    }
    return out;
}

bool TextToBinary(const std::vector<unsigned char>& stored, BinaryTable& table, std::string& error)
{
    // The loader is given back through Release, not delete, so each way out of this function has
    // to call it once.
    auto* loader = new xxi::CApp;
    const std::string plain = DecodeText(stored);
    if (!loader->LoadPlainText({plain.begin(), plain.end()}, "table")) {
        loader->Release();
        error = "the table text does not parse (see the developer output)";
        return false;
    }
    // Clears what the caller's table held, so that tag and dataCount return to their defaults. It
    // comes after the parse, so a failed parse leaves the table untouched.
    table = BinaryTable{};
    table.version = loader->GetVersion();
    table.numofLink = loader->GetNumofLink();
    table.numofDWORD = loader->GetNumofDWORD();
    table.numofString = loader->GetNumofString();
    // Rows on the outside give the order EncodeBinary writes: with 3 number columns, row 2, column
    // 1 is cells[7].
    for (int row = 0; row < table.numofLink; ++row) {
        for (int column = 0; column < table.numofDWORD; ++column)
            table.cells.push_back(loader->GetDWORD(row, column));
        for (int column = 0; column < table.numofString; ++column) {
            const char* text = loader->GetString(row, column);
            // A missing string becomes an empty one, which keeps the list at numofLink *
            // numofString entries and later strings in their places.
            table.strings.push_back(text ? text : "");
        }
    }
    for (const auto& entry : loader->GetDataMap())
        table.data.push_back(entry);
    // Released only now, after the last read from the loader's data map.
    loader->Release();
    return true;
}

} // namespace xxipack
