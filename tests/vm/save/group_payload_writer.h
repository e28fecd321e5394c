/*
 * Turns a plain description of a group save into the bytes of its payload, without the compressed
 * container around it. The key comes first, then a fixed header, the group name, five sections and
 * the struct types. The header is written twice: once to reserve its room, and again at the end,
 * when the section positions are known. Contents are not checked, so a test can describe a broken
 * file as easily as a sound one.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/save/group_save_data.h"
#include "vm/save/memory_file.h"

namespace kelp3vm::savetest {

// An independent writer of group-save payloads: hand-made and broken files for the loader.
struct SGroupPayload {
    std::string key = "key";
    std::string group = "A";
    std::int32_t magic = 1000;
    std::int32_t version = 7;
    // Goes into the header as it stands and is not derived from data.globals. It is the number of
    // globals in the whole image, which can be larger than the number saved.
    std::int32_t globalCount = 0;
    SGroupSaveData data;
};

inline std::vector<unsigned char> MakeGroupPayload(const SGroupPayload& p)
{
    CWriteFile out;
    out.WriteString(p.key);
    const int headerAt = out.GetPosition();
    // Fourteen words make the 56 bytes that the third word states. Words 4 to 13 are five pairs of
    // position and count, filled in later.
    std::vector<std::int32_t> header = {p.magic, p.version, 56, p.globalCount, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.WriteInts(header);
    out.WriteString(p.group);
    const SGroupSaveData& d = p.data;
    // Must be called just before the elements of a section are written, because it takes the
    // current position as the section's start.
    auto section = [&](int word, std::size_t count) {
        header[word] = out.GetPosition();
        header[word + 1] = static_cast<std::int32_t>(count);
    };
    section(4, d.blocks.size());
    for (const auto& b : d.blocks) {
        out.WriteInt(b.structType);
        out.WriteInt(static_cast<std::int32_t>(b.words.size()));
        out.WriteInts(b.words);
    }
    section(6, d.globals.size());
    for (const auto& g : d.globals) {
        out.WriteInt(g.type);
        out.WriteInt(g.value);
        out.WriteString(g.name);
    }
    section(8, d.strings.size());
    for (const auto& s : d.strings)
        out.WriteString(s);
    section(10, d.arrays.size());
    for (const auto& a : d.arrays) {
        // The sizes carry no count of their own, so the rank must match their number or the fields
        // after them shift.
        out.WriteInt(a.rank);
        out.WriteInts(a.sizes);
        out.WriteInt(static_cast<std::int32_t>(a.runs.size()));
        for (const auto& r : a.runs) {
            out.WriteInt(static_cast<std::int32_t>(r.values.size()));
            out.WriteInt(r.elementType);
            out.WriteInts(r.values);
        }
    }
    section(12, d.values.size());
    out.WriteInts(d.values);
    // The struct types have no pair in the header. They are found by reading on from the end of
    // the values.
    out.WriteInt(static_cast<std::int32_t>(d.structTypes.size()));
    for (const auto& t : d.structTypes) {
        out.WriteString(t.name);
        out.WriteInt(static_cast<std::int32_t>(t.members.size()));
        for (const auto& m : t.members) {
            out.WriteInt(m.type);
            out.WriteString(m.name);
        }
    }
    CWriteFile head;
    head.WriteInts(header);
    // Overwrites the reserved room in place, so the length of the payload and the positions noted
    // in it stay valid.
    out.Overwrite(headerAt, head.GetData(), 56);
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetPosition());
}

} // namespace kelp3vm::savetest
