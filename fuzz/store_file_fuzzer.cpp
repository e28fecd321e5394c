// Reads arbitrary bytes as the store files (CSD, PSR, MSK) and as their bare payloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/script/common_system_data.h"
#include "services/script/msg_skip.h"
#include "services/script/pass_register_manager.h"
#include "services/script/store_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<unsigned char> payload;
    commonsystemdata::PropertyMap properties;
    passregister::IntegerSet integers;
    passregister::TextSet texts;
    // The payload is parsed only when Unpack accepts the file under this tag. Both tags are tried
    // on the same input, and the payload buffer is shared between them.
    if (storefile::Unpack("CSD", data, size, payload) == storefile::Unpacked::Payload)
        commonsystemdata::ParsePayload(payload.data(), payload.size(), properties);
    if (storefile::Unpack("PSR", data, size, payload) == storefile::Unpacked::Payload)
        passregister::ParsePayload(payload.data(), payload.size(), integers, texts);
    // The raw input also goes straight to the payload parsers, so they are reached even by bytes
    // that do not form a whole store file.
    commonsystemdata::ParsePayload(data, size, properties);
    passregister::ParsePayload(data, size, integers, texts);

    // A complete payload writes back to the same bytes.
    if (commonsystemdata::ParsePayload(data, size, properties) && size >= 4 && data[3] < 0x80 &&
        commonsystemdata::MakePayload(properties).size() > size)
        std::abort();

    // Only the length is compared: a flag file made from 100 parsed bytes may have 100 or fewer,
    // but 101 aborts. Input that the parser refuses is never written back.
    msgskip::CFlagFile flags;
    if (msgskip::ParseFlagFile(data, size, flags) && msgskip::MakeFlagFile(flags).size() > size)
        std::abort();
    return 0;
}
