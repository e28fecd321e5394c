#pragma once
#include <cstddef>
#include <string>

namespace platform::process {

// Named shared memory of this user (POSIX shared memory, mode 0600), named
// "/tobinrun-<uid>-" followed by the sanitised name. A block this object
// created is removed from the name space when it is closed.
class CSharedMemory {
public:
    CSharedMemory() = default;
    ~CSharedMemory() { Close(); }
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Closes what is open, then creates (or opens) the block of that name
    // (Shift-JIS) with at least size bytes and maps size bytes read-write.
    bool Create(const std::string& name, std::size_t size);
    void Close();

    void* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // The name in the system's name space (for the reader at the other end).
    static std::string SystemName(const std::string& name);

private:
    int fd_ = -1;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    std::string systemName_;
    bool created_ = false;
};

} // namespace platform::process
