/*
 * Keeps each buffer's bytes in system memory and copies them to GL. Lock hands out a pointer into
 * that copy, and Unlock sends the whole copy whatever range was locked. The two must alternate:
 * locked_ refuses a second Lock and an Unlock without one. Once device_ is null both refuse, and
 * the destructors make no GL call.
 */
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_impl.h"

// Vertex and index buffers: a system copy that locks, sent to GL at the unlock.
namespace platform::gfx {

namespace {

constexpr std::uint32_t kMaxBufferBytes = 256u << 20; // one buffer; a larger request is a caller's fault

} // namespace

Result CDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t, Pool, CVertexBuffer** out)
{
    *out = nullptr;
    if (length == 0 || length > kMaxBufferBytes)
        return Result::InvalidCall;
    auto* buffer = new CVertexBuffer(this);
    buffer->size_ = length;
    buffer->dynamic_ = (usage & kUsageDynamic) != 0;
    buffer->shadow_.assign(length, 0);
    glGenBuffers(1, &buffer->name_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
    // Reserves the storage without contents; the bytes arrive at the first Unlock.
    glBufferData(GL_ARRAY_BUFFER, length, nullptr, buffer->dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    *out = buffer;
    return Result::Ok;
}

Result CDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t, Format format, Pool, CIndexBuffer** out)
{
    *out = nullptr;
    if (length == 0 || length > kMaxBufferBytes || (format != Format::Index16 && format != Format::Index32))
        return Result::InvalidCall;
    auto* buffer = new CIndexBuffer(this);
    buffer->size_ = length;
    buffer->format_ = format;
    buffer->shadow_.assign(length, 0);
    // Only the name is made here. Binding it would change the bound vertex array, so storage waits
    // for Unlock.
    glGenBuffers(1, &buffer->name_);
    *out = buffer;
    return Result::Ok;
}

CVertexBuffer::~CVertexBuffer()
{
    if (device_)
        FreeGl();
}

void CVertexBuffer::FreeGl()
{
    glDeleteBuffers(1, &name_);
    // glDeleteBuffers ignores the name 0, so a repeated call does no harm.
    name_ = 0;
}

Result CVertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    *data = nullptr;
    // Zero for both means the whole buffer; a zero size at any other offset is refused below.
    if (size == 0 && offset == 0)
        size = size_;
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    if (!device_ || locked_ || std::uint64_t{offset} + size > size_ || size == 0)
        return Result::InvalidCall;
    locked_ = true;
    discard_ = (flags & kLockDiscard) != 0;
    *data = shadow_.data() + offset;
    return Result::Ok;
}

Result CVertexBuffer::Unlock()
{
    if (!locked_ || !device_)
        return Result::InvalidCall;
    locked_ = false;
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    // Replaces the storage in full, so draws already issued keep the old contents.
    glBufferData(GL_ARRAY_BUFFER, size_, shadow_.data(), dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    device_->impl_->inputDirty = true;
    return Result::Ok;
}

CIndexBuffer::~CIndexBuffer()
{
    if (device_)
        FreeGl();
}

void CIndexBuffer::FreeGl()
{
    glDeleteBuffers(1, &name_);
    name_ = 0;
}

Result CIndexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t)
{
    *data = nullptr;
    if (size == 0 && offset == 0)
        size = size_;
    if (!device_ || locked_ || std::uint64_t{offset} + size > size_ || size == 0)
        return Result::InvalidCall;
    locked_ = true;
    *data = shadow_.data() + offset;
    return Result::Ok;
}

Result CIndexBuffer::Unlock()
{
    if (!locked_ || !device_)
        return Result::InvalidCall;
    locked_ = false;
    // Starts over and scans the whole copy, because indices outside the locked range still count
    // towards the maximum.
    maxIndex_ = 0;
    const std::size_t step = format_ == Format::Index32 ? 4 : 2;
    // A tail shorter than one index is left out: 7 bytes of 16-bit indices give three.
    for (std::size_t i = 0; i + step <= shadow_.size(); i += step) {
        // Cleared each time, since a 16-bit index fills only the lower two bytes.
        std::uint32_t index = 0;
        std::memcpy(&index, shadow_.data() + i, step); // little-endian, as the indices are stored
        maxIndex_ = std::max(maxIndex_, index);
    }
    // The element binding belongs to the vertex array, which the device keeps bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, size_, shadow_.data(), GL_STATIC_DRAW);
    return Result::Ok;
}

} // namespace platform::gfx
