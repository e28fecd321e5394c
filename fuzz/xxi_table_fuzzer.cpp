// Reads arbitrary bytes as an XXI table. The first byte picks the form: even,
// the rest is plain table text for the text reader; odd, the rest is a
// binary table. Every look-up is then tried on the table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/xxi/xxi_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<unsigned char> bytes(data + 1, data + size);
    xxi::CTable* table;
    if (data[0] & 1) {
        auto* binary = new xxi::CApp2;
        binary->LoadBytes(bytes, "fuzz.wai");
        table = binary;
    } else {
        auto* text = new xxi::CApp;
        text->LoadPlainText(std::move(bytes), "fuzz.bgi");
        table = text;
    }
    for (int row = -1; row <= table->GetNumofLink() && row < 64; ++row) {
        for (int column = -1; column <= table->GetNumofDWORD() && column < 64; ++column)
            table->GetDWORD(row, column);
        for (int column = -1; column <= table->GetNumofString() && column < 64; ++column)
            table->GetString(row, column);
    }
    table->GetData("key");
    table->GetVersion();
    table->Release();
    return 0;
}
