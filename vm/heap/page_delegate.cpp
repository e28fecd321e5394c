/*
 * Keeps the contents of a delegate page as a packed list of entries, each an object's page number,
 * a function and a serial. Most edits read the list into a vector, change it and write it back
 * whole, while CleanDelegates works directly in the page's memory. Object and function together
 * identify an entry, and the serial shows whether the object's number still means the same page.
 * Adding or appending a pair that is already listed moves it to the end.
 */
#include <cstring>
#include <vector>

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"

namespace kelp3vm {

namespace {

struct SEntry {
    std::int32_t object;
    std::int32_t function;
    std::int32_t serial;
};
// Entries are copied to and from page memory as raw bytes, so there must be no padding: three
// words of 4 bytes make 12.
static_assert(sizeof(SEntry) == 12);

std::vector<SEntry> ReadEntries(const CPage* page)
{
    std::vector<SEntry> entries(static_cast<std::size_t>(page->GetDelegateCount()));
    if (!entries.empty())
        std::memcpy(entries.data(), const_cast<CPage*>(page)->GetData(), entries.size() * sizeof(SEntry));
    return entries;
}

bool WriteEntries(CPage* page, const std::vector<SEntry>& entries)
{
    // The byte size is passed on as an int, which limits the list to 178956970 entries of 12
    // bytes.
    if (entries.size() > 0x7FFFFFFF / sizeof(SEntry))
        return false;
    if (!page->ReallocMemory(static_cast<int>(entries.size() * sizeof(SEntry))))
        return false;
    if (!entries.empty())
        std::memcpy(page->GetData(), entries.data(), entries.size() * sizeof(SEntry));
    return true;
}

} // namespace

// The serial is not compared, so an entry left by an earlier object with the same number is found
// too.
int CPage::FindDelegate(int object, int function) const
{
    for (int i = 0; i < GetDelegateCount(); ++i) {
        std::int32_t o, f, s;
        GetDelegate(i, o, f, s);
        if (o == object && f == function)
            return i;
    }
    return -1;
}

bool CPage::SetDelegate(int object, int function, int serial)
{
    // A function of zero or less empties the list here, whereas AddDelegate leaves the list as it
    // is.
    if (function <= 0)
        return ResizeMemory(0);
    return WriteEntries(this, {SEntry{object, function, serial}});
}

bool CPage::AddDelegate(int object, int function, int serial)
{
    if (function <= 0)
        return true;
    // Removing the pair first keeps it from being listed twice and lets the new serial replace the
    // old one.
    if (!RemoveDelegate(object, function))
        return false;
    std::vector<SEntry> entries = ReadEntries(this);
    entries.push_back({object, function, serial});
    return WriteEntries(this, entries);
}

bool CPage::RemoveDelegate(int object, int function)
{
    // A pair that is not listed counts as removed.
    const int i = FindDelegate(object, function);
    if (i < 0)
        return true;
    std::vector<SEntry> entries = ReadEntries(this);
    entries.erase(entries.begin() + i);
    return WriteEntries(this, entries);
}

bool CPage::ContainsDelegate(int object, int function) const { return FindDelegate(object, function) >= 0; }

// An entry CleanDelegates keeps: a function, bound to no object or to one still alive.
bool CPage::KeepsDelegate(const unsigned char* entry) const
{
    SEntry e;
    std::memcpy(&e, entry, sizeof e);
    if (e.function <= 0)
        return false;
    if (e.object == -1)
        return true;
    // Page numbers are given out again after a release, so finding a page is not enough; it must
    // also carry the serial stored with the entry.
    const CPage* target = manager_->GetPage(e.object);
    return target && target->GetSerial() == e.serial;
}

// Compacts in place: every delegate call starts with this, so it allocates nothing.
bool CPage::CleanDelegates()
{
    const int count = GetDelegateCount();
    unsigned char* data = GetData();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (!KeepsDelegate(data + i * sizeof(SEntry)))
            continue;
        // The write position cannot pass the read position, so no unread entry is overwritten.
        // With the second of four entries dead, the third and fourth each move down one place and
        // 36 bytes remain.
        if (kept != i)
            std::memmove(data + kept * sizeof(SEntry), data + i * sizeof(SEntry), sizeof(SEntry));
        ++kept;
    }
    return kept == count || ReallocMemory(kept * static_cast<int>(sizeof(SEntry)));
}

bool CPage::AssignDelegates(const CPage* source)
{
    if (!source)
        return false;
    return source == this || WriteEntries(this, ReadEntries(source));
}

bool CPage::AppendDelegates(const CPage* source)
{
    if (!source)
        return false;
    // Both lists are copied before anything is written, so a page can be appended to itself.
    // Appending [B, C] to [A, B] drops the old B and gives [A, B, C].
    const std::vector<SEntry> added = ReadEntries(source);
    std::vector<SEntry> entries = ReadEntries(this);
    for (const SEntry& a : added) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->object == a.object && it->function == a.function) {
                entries.erase(it);
                break;
            }
        }
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return WriteEntries(this, entries);
}

bool CPage::RemoveDelegates(CPage* target) const
{
    if (!target)
        return false;
    // The loop runs over a copy of the list, so the target may be this same page.
    for (const SEntry& e : ReadEntries(this)) {
        if (!target->RemoveDelegate(e.object, e.function))
            return false;
    }
    return true;
}

} // namespace kelp3vm
