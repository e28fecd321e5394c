/*
 * Collects script text in memory and writes it to disk as one file at close. The script's Open
 * makes the writer on demand and keeps it in a slot, Write adds to its buffer, and a successful
 * Close writes the buffer and empties the slot. When the write fails, the writer, its path and its
 * text all stay, so Close can be tried again.
 */
#include "services/libraries/text_file_writer.h"

#include <limits>

#include "base/filesystem/file_ops.h"
#include "base/interfaces/string.h"
#include "platform/text/sjis_cursor.h"

namespace textfilewriter {

CTextFileWriter::~CTextFileWriter()
{
    lastWasCR_ = false;
    Close();
}

// A previous file is closed first; if that fails, the new path is not touched and the old file
// stays open with its text.
bool CTextFileWriter::Open(const std::string& path)
{
    lastWasCR_ = false;
    if (!Close())
        return false;
    // Creating the empty file now answers whether it can be written at all.
    if (path.empty() || !filesystem::WriteBufferToFile({}, path))
        return false;
    path_ = path;
    open_ = true;
    return true;
}

bool CTextFileWriter::Close()
{
    lastWasCR_ = false;
    if (!open_)
        return true;
    // State is cleared only after this succeeds, since text_ holds the only full copy of the text.
    if (!filesystem::WriteBufferToFile(text_, path_))
        return false;
    open_ = false;
    text_.clear();
    text_.shrink_to_fit();
    path_.clear();
    return true;
}

// "a\nb" is stored as four bytes: a, CR, LF, b. An existing CR LF pair is kept as it is, even when
// the CR ended one call and the LF starts the next, because lastWasCR_ outlives the call.
bool CTextFileWriter::Write(const char* text)
{
    if (!open_)
        return false;
    if (!text || !*text)
        return true;
    std::vector<unsigned char> out;
    for (auto c = platform::text::CSjisCursor::UntilNul(text); !c.AtEnd(); c.Next()) {
        // Only single-byte characters are tested for line ends; double-byte ones are copied whole.
        const bool single = !c.IsDoubleByte();
        if (single && c.Byte() == '\n' && !lastWasCR_)
            out.push_back('\r');
        const std::string_view bytes = c.Char();
        out.insert(out.end(), bytes.begin(), bytes.end());
        lastWasCR_ = single && c.Byte() == '\r';
    }
    // The file's size, like the running total, stays within 32 bits.
    constexpr auto kLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Subtracting cannot wrap, because text_ never grows past kLimit.
    if (out.size() > kLimit - text_.size())
        return false;
    text_.insert(text_.end(), out.begin(), out.end());
    // The total is not reset by Open or Close, so it runs on across files of the same writer. It
    // is added as unsigned to wrap without undefined behaviour.
    bytesWritten_ =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(bytesWritten_) + static_cast<std::uint32_t>(out.size()));
    return true;
}

} // namespace textfilewriter

namespace {

CComponentSlot<textfilewriter::CTextFileWriter, SlotRelease::Delete> g_slot("TextFileWriter");

bool Open(const char* path)
{
    if (!g_slot.Get())
        g_slot.Replace(new textfilewriter::CTextFileWriter);
    return g_slot.Get()->Open(path);
}

// Having no writer counts as closed and answers true. The writer is deleted only after its text
// reached the disk.
bool Close()
{
    textfilewriter::CTextFileWriter* writer = g_slot.Get();
    if (!writer)
        return true;
    if (!writer->Close())
        return false;
    g_slot.Reset();
    return true;
}

// Every function is served; its result is whether the operation succeeded
// (no writer open: 0).
constexpr LibraryFunction kFunctions[] = {
    {0, "Open", 1, ServeFunction<[](const CLibraryArgs& a) { return Open(a.Text(0)); }>},
    {1, "Close", 0, ServeFunction<[](const CLibraryArgs&) { return Close(); }>},
    SlotFunction<g_slot, &textfilewriter::CTextFileWriter::Write, WithoutObject::AnswerZero>(2, "Write"),
};

constexpr ScriptLibrary kLibrary{"TextFileWriter", kFunctions};

// Serves as the component's creation step: it makes no object, only clears an old one, as Open
// creates the writer later.
bool DeleteLeftOver(const ComponentContext&)
{
    g_slot.Reset();
    return true;
}

} // namespace

const ComponentDescriptor kTextFileWriterComponent{"TextFileWriter", DeleteLeftOver, ReleaseSlotObject<g_slot>,
                                                   &kLibrary};

void DeleteTextFileWriter() { g_slot.Reset(); }

textfilewriter::CTextFileWriter* GetTextFileWriter() { return g_slot.Get(); }
