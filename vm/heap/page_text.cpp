#include <algorithm>
#include <cstring>
#include <string>

#include "platform/text/sjis_cursor.h"
#include "vm/heap/page.h"

namespace kelp3vm {

namespace {

// Bytes of the character at pos: a lead byte with a second byte before the NUL
// makes two, anything else one (a lead byte cut by the NUL stays one byte).
int CharWidth(const char* text, int length, int pos)
{
    return static_cast<int>(platform::text::CSjisCursor::LengthAt({text, static_cast<std::size_t>(length)}, pos));
}

// Byte offset of character index, or -1 beyond the end.
int CharOffset(const char* text, int length, int index)
{
    if (index < 0)
        return -1;
    int pos = 0;
    for (int i = 0; pos < length; ++i) {
        if (i == index)
            return pos;
        pos += CharWidth(text, length, pos);
    }
    return -1;
}

// Characters of a text, and whether the last one is a lead byte cut by the end.
int CountChars(const char* text, int length, bool& loneLead)
{
    int count = 0;
    int pos = 0;
    loneLead = false;
    while (pos < length) {
        const int width = CharWidth(text, length, pos);
        loneLead = width == 1 && platform::text::IsSjisLeadByte(static_cast<unsigned char>(text[pos]));
        pos += width;
        ++count;
    }
    return count;
}

} // namespace

const char* CPage::GetText() const
{
    if (memory_.GetSize() == 0)
        return "";
    return reinterpret_cast<const char*>(const_cast<memory::CFastMemory&>(memory_).GetData());
}

int CPage::GetTextLength() const
{
    const int size = memory_.GetSize();
    if (size == 0)
        return 0;
    if (kind_ == kPageString && textLength_ >= 0)
        return textLength_;
    const int length = static_cast<int>(strnlen(GetText(), static_cast<std::size_t>(size)));
    if (kind_ == kPageString)
        textLength_ = length;
    return length;
}

bool CPage::SetText(const char* text)
{
    return SetText(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
}

bool CPage::SetText(const char* text, int length)
{
    if (length < 0 || length == 0x7FFFFFFF)
        return false;
    const unsigned char* own = memory_.GetData();
    const auto* src = reinterpret_cast<const unsigned char*>(text);
    // The text may live in this page's block, which growth can move.
    if (own && src >= own && src < own + memory_.GetSize() && memory_.GetSize() < length + 1) {
        const std::string copy(text, static_cast<std::size_t>(length));
        return SetText(copy.data(), length);
    }
    if (memory_.GetSize() < length + 1 && !ReallocMemory(length + 1))
        return false;
    std::memmove(memory_.GetData(), text, static_cast<std::size_t>(length));
    memory_.GetData()[length] = 0;
    ForgetText();
    if (kind_ == kPageString) // the bytes were just copied: measuring them costs no more
        textLength_ = static_cast<int>(strnlen(GetText(), static_cast<std::size_t>(length)));
    return true;
}

bool CPage::CopyString(const CPage* source)
{
    if (!source)
        return false;
    if (source == this)
        return true;
    return SetText(source->GetText(), source->GetTextLength());
}

bool CPage::ReserveText(int bytes) { return bytes <= kMaxBytes && memory_.Reserve(bytes); }

bool CPage::Extend(const char* text, int length, int size, int tailChars, bool tailLoneLead)
{
    const int old = GetTextLength();
    const int chars = kind_ == kPageString && charCount_ >= 0 && !loneLead_ && tailChars >= 0 ? charCount_ : -1;
    // Growth adds the old capacity again (geometric), so appends cost the bytes they add.
    if (size > kMaxBytes || !memory_.Reserve(size))
        return false;
    unsigned char* data = memory_.GetData();
    // The tail may be this page's own text: the block has not moved since it was read.
    std::memmove(data + old, text, static_cast<std::size_t>(length));
    data[old + length] = 0;
    memory_.Resize(size);
    ForgetText();
    if (kind_ == kPageString) {
        textLength_ = old + length;
        if (chars >= 0) {
            charCount_ = chars + tailChars;
            loneLead_ = tailLoneLead;
        }
    }
    return true;
}

bool CPage::AppendString(const CPage* source)
{
    if (!source)
        return false;
    const int length = GetTextLength();
    const int tail = source->GetTextLength();
    const long long total = static_cast<long long>(length) + tail;
    if (total + 1 > 0x7FFFFFFF)
        return false;
    // The tail's characters only when this page's count is kept up.
    int tailChars = -1;
    bool tailLone = false;
    if (kind_ == kPageString && charCount_ >= 0 && !loneLead_) {
        if (source->kind_ == kPageString) {
            tailChars = source->CharLength();
            tailLone = source->loneLead_;
        } else {
            tailChars = CountChars(source->GetText(), tail, tailLone);
        }
    }
    // Its own text as the tail: grow first, as growing may move the block the tail lies in.
    if (source == this && !ReserveText(static_cast<int>(total + 1)))
        return false;
    return Extend(source->GetText(), tail, static_cast<int>(total + 1), tailChars, tailLone);
}

bool CPage::AppendText(const char* text, int length)
{
    if (length < 0)
        return false;
    const long long total = static_cast<long long>(GetTextLength()) + length;
    if (total + 1 > 0x7FFFFFFF)
        return false;
    int tailChars = -1;
    bool tailLone = false;
    if (kind_ == kPageString && charCount_ >= 0 && !loneLead_)
        tailChars = CountChars(text, length, tailLone);
    const int size = std::max(memory_.GetSize(), static_cast<int>(total + 1));
    return Extend(text, length, size, tailChars, tailLone);
}

bool CPage::EqualsText(const char* text) const
{
    const int length = GetTextLength();
    return text && std::strlen(text) == static_cast<std::size_t>(length) && std::memcmp(GetText(), text, length) == 0;
}

bool CPage::DiffersFrom(const CPage* other) const
{
    if (!other)
        return true;
    const int length = GetTextLength();
    return other->GetTextLength() != length || std::memcmp(GetText(), other->GetText(), length) != 0;
}

std::string CPage::Substring(int start, int length) const
{
    const char* text = GetText();
    const int bytes = GetTextLength();
    if (start < 0)
        return {};
    const long long end = static_cast<long long>(start) + length;
    int begin = -1;
    int stop = -1;
    int pos = 0;
    for (long long i = 0; pos < bytes; ++i) {
        if (i == start)
            begin = pos;
        if (i == end) {
            if (begin < 0)
                return {};
            stop = pos;
            break;
        }
        pos += CharWidth(text, bytes, pos);
    }
    if (begin < 0)
        return {};
    if (stop < 0)
        stop = bytes;
    return std::string(text + begin, static_cast<std::size_t>(stop - begin));
}

int CPage::CharLength() const
{
    if (kind_ == kPageString && charCount_ >= 0 && memory_.GetSize() > 0)
        return charCount_;
    bool loneLead = false;
    const int count = CountChars(GetText(), GetTextLength(), loneLead);
    if (kind_ == kPageString && memory_.GetSize() > 0) {
        charCount_ = count;
        loneLead_ = loneLead;
    }
    return count;
}

bool CPage::EraseChar(int index)
{
    const int bytes = GetTextLength();
    if (memory_.GetSize() > 0 && bytes >= memory_.GetSize())
        return false; // no NUL inside the block
    const int pos = CharOffset(GetText(), bytes, index);
    if (pos < 0)
        return true;
    const int width = CharWidth(GetText(), bytes, pos);
    unsigned char* data = memory_.GetData();
    std::memmove(data + pos, data + pos + width, static_cast<std::size_t>(bytes + 1 - pos - width));
    // The characters after it keep their boundaries; only the last can be a
    // lead byte alone, so erasing it leaves none.
    const int chars = charCount_;
    ForgetText();
    if (kind_ == kPageString) {
        textLength_ = bytes - width;
        charCount_ = chars >= 0 ? chars - 1 : -1;
        loneLead_ = loneLead_ && pos + width < bytes;
    }
    return true;
}

int CPage::GetChar(int index) const
{
    const char* text = GetText();
    const int bytes = GetTextLength();
    const int pos = CharOffset(text, bytes, index);
    if (pos < 0)
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    if (CharWidth(text, bytes, pos) == 2)
        return u[pos] + 256 * u[pos + 1];
    return u[pos];
}

bool CPage::SetChar(int index, int code)
{
    const int bytes = GetTextLength();
    if (memory_.GetSize() > 0 && bytes >= memory_.GetSize())
        return false; // no NUL inside the block
    const int pos = CharOffset(GetText(), bytes, index);
    if (pos < 0)
        return true;
    const bool oldTwo = CharWidth(GetText(), bytes, pos) == 2;
    const bool newTwo = code >= 256;
    const auto low = static_cast<unsigned char>(code & 0xFF);
    const auto high = static_cast<unsigned char>((code >> 8) & 0xFF);
    ForgetText(); // a code with a zero byte cuts the text
    if (oldTwo && !newTwo) {
        unsigned char* data = memory_.GetData();
        data[pos] = low;
        std::memmove(data + pos + 1, data + pos + 2, static_cast<std::size_t>(bytes + 1 - pos - 2));
    } else if (!oldTwo && newTwo) {
        const int size = memory_.GetSize();
        if (size == 0x7FFFFFFF || !ReallocMemory(size + 1))
            return false;
        unsigned char* data = memory_.GetData();
        std::memmove(data + pos + 1, data + pos, static_cast<std::size_t>(bytes + 1 - pos));
        data[pos] = low;
        data[pos + 1] = high;
    } else {
        unsigned char* data = memory_.GetData();
        data[pos] = low;
        if (newTwo)
            data[pos + 1] = high;
    }
    return true;
}

} // namespace kelp3vm
