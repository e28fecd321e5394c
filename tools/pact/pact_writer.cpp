/*
 * Lays out activity images field by field and wraps them as activity files, without using the
 * engine's own saving code. WriteImage turns a description into image bytes, PackFile puts the
 * size word before the deflated image, and Damaged spoils a copy of such a file in its size word
 * or its stream. Descriptions are not checked: counts come from the vectors, and the caller must
 * keep the fields consistent.
 */
#include "tools/pact/pact_writer.h"

#include "base/bytes/byte_order.h"
#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"

namespace pactfile {
namespace {

void NameList(bytes::CByteWriter& out, const std::vector<std::string>& names)
{
    out.WriteU32(std::uint32_t(names.size()));
    for (const std::string& name : names)
        out.WriteString(name.c_str());
}

} // namespace

std::vector<unsigned char> WriteImage(const ActivityImage& a)
{
    bytes::CByteWriter out;
    out.WriteInt(a.version);
    out.WriteU32(std::uint32_t(a.parts.size()));
    for (const PartRecord& p : a.parts) {
        out.WriteString(p.name.c_str());
        NameList(out, p.children);
        for (const std::string& reference : p.references) {
            // An empty string stands for no reference and leaves a lone 0 byte; otherwise a 1 is
            // followed by the name.
            out.WriteU8(reference.empty() ? 0 : 1);
            if (!reference.empty())
                out.WriteString(reference.c_str());
        }
        // The bytes go out with no length, so they must be exactly one part record. The radio flag
        // must agree with them, as a reader learns from the loaded part whether members follow.
        out.WriteBytes(p.part.data(), p.part.size());
        if (p.radio)
            NameList(out, p.members);
    }
    NameList(out, a.names);
    out.WriteU32(std::uint32_t(a.intents.size()));
    for (const Intent& intent : a.intents) {
        out.WriteString(intent.name.c_str());
        NameList(out, intent.strings);
        out.WriteInt(intent.value);
    }
    out.WriteU32(std::uint32_t(a.funcMaps.size()));
    for (const auto& [name, tables] : a.funcMaps) {
        out.WriteString(name.c_str());
        out.WriteU32(std::uint32_t(tables.size()));
        for (const FuncTable& table : tables) {
            out.WriteInt(table.key);
            out.WriteU32(std::uint32_t(table.pairs.size()));
            for (const auto& [function, value] : table.pairs)
                out.WriteString(function.c_str()).WriteString(value.c_str());
        }
    }
    out.WriteU32(std::uint32_t(a.ints.size()));
    for (std::int32_t value : a.ints)
        out.WriteInt(value);
    return out.GetBuffer();
}

std::vector<unsigned char> PackFile(const std::vector<unsigned char>& image)
{
    if (image.empty())
        return {};
    std::vector<unsigned char> stream;
    nutria::Deflate(image.data(), image.size(), -1, stream);
    std::vector<unsigned char> file(4, 0);
    bytes::StoreU32(file.data(), std::uint32_t(image.size()));
    file.insert(file.end(), stream.begin(), stream.end());
    // Rounds the whole file up: 13 bytes become 16, and 16 stay 16. The size word still states the
    // unpacked image's size.
    file.resize((file.size() + 3) / 4 * 4, 0);
    return file;
}

bool ParseDamage(const std::string& name, Damage& damage)
{
    // The index becomes the enum value, so kDamageNames and Damage must keep the same order.
    for (std::size_t i = 0; i < std::size(kDamageNames); ++i)
        if (name == kDamageNames[i]) {
            damage = static_cast<Damage>(i);
            return true;
        }
    return false;
}

std::vector<unsigned char> Damaged(const std::vector<unsigned char>& file, Damage damage)
{
    std::vector<unsigned char> out = file;
    // Without a full size word there is nothing to alter, and the copy is returned unchanged.
    if (out.size() < 4)
        return out;
    const std::uint32_t size = bytes::LoadU32(out.data());
    switch (damage) {
    case Damage::SizeWordOnly: out.resize(4); break;
    // Padding counts as stream here: a 20-byte file keeps 4 + 8 = 12 bytes.
    case Damage::CutStream: out.resize(4 + (out.size() - 4) / 2); break;
    case Damage::SizeOneMore: bytes::StoreU32(out.data(), size + 1); break;
    case Damage::SizeOneLess: bytes::StoreU32(out.data(), size - 1); break;
    case Damage::SizeHuge: bytes::StoreU32(out.data(), 0xFFFFFFFFu); break;
    case Damage::FlippedByte:
        // With only the size word present, the index would be 4, one past the end.
        if (out.size() > 4)
            out[4 + (out.size() - 4) / 2] ^= 0xFF;
        break;
    }
    return out;
}

} // namespace pactfile
