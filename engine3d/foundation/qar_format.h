#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The layout of "QAR" archives, shared by the reader and the archive tool so
// that both agree on every constant (the name offset above all).
namespace sealengine::qar {

// "QAR" and its NUL, then the version word and the signed entry count.
inline constexpr char kMagic[4] = {'Q', 'A', 'R', '\0'};
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::uint32_t kMaxVersion = 2;

// Entry types of the index: one packed form, two stored forms read alike.
inline constexpr std::uint32_t kTypePacked = 0;
inline constexpr std::uint32_t kTypeStored = 1;
inline constexpr std::uint32_t kTypeStoredAlt = 2;

// A packed entry: "ZLB" and its NUL, a reserved word (0), the unpacked size,
// the signed packed size, then one zlib stream.
inline constexpr char kPackedTag[4] = {'Z', 'L', 'B', '\0'};
inline constexpr std::size_t kPackedHeaderSize = 16;

// Versions 1 and 2 store each byte of a name or alias with this value added
// (mod 256); version 0 stores plain text. Only the control byte 0x1B would be
// stored as NUL, and no name holds it.
inline constexpr unsigned char kNameOffset = 0xE5;

inline std::string ScrambleName(const std::string& name)
{
    std::string stored = name;
    for (char& c : stored)
        c = static_cast<char>(static_cast<unsigned char>(c) + kNameOffset);
    return stored;
}

// Undoes ScrambleName; the text ends at the first NUL it gives.
inline std::string DescrambleName(const std::string& stored)
{
    std::string name = stored;
    for (char& c : name)
        c = static_cast<char>(static_cast<unsigned char>(c) - kNameOffset);
    const std::size_t nul = name.find('\0');
    if (nul != std::string::npos)
        name.resize(nul);
    return name;
}

} // namespace sealengine::qar
