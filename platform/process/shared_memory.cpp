/*
 * Creates or joins a named memory block and maps it for sharing between processes of one user.
 * Create begins with Close, so an object holds one block at a time; what a failed Create has
 * opened is released by the next Close.
 */
#include "platform/process/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/object_name.h"

namespace platform::process {

std::string CSharedMemory::SystemName(const std::string& name)
{
    return "/tobinrun-" + std::to_string(static_cast<unsigned long>(getuid())) + "-" + SanitiseObjectName(name);
}

bool CSharedMemory::Create(const std::string& name, std::size_t size)
{
    Close();
    // mmap cannot map 0 bytes; a zero-sized block is refused as the system refuses it.
    if (size == 0)
        return false;
    systemName_ = SystemName(name);
    // O_EXCL tells a new block from an existing one: created_ is set for a new one alone, and
    // Close unlinks the name only then.
    fd_ = shm_open(systemName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        created_ = true;
    } else if (errno == EEXIST) {
        fd_ = shm_open(systemName_.c_str(), O_RDWR | O_CLOEXEC, 0600);
    }
    if (fd_ < 0)
        return false;

    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_uid != getuid())
        return false;
    // A new block has size 0 and grows here; a larger existing one keeps its size, since others
    // may have it mapped.
    if (static_cast<std::size_t>(st.st_size) < size && ftruncate(fd_, static_cast<off_t>(size)) != 0)
        return false;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (data == MAP_FAILED)
        return false;
    data_ = data;
    size_ = size;
    return true;
}

void CSharedMemory::Close()
{
    if (data_) {
        munmap(data_, size_);
        data_ = nullptr;
    }
    size_ = 0;
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (created_) {
        shm_unlink(systemName_.c_str());
        created_ = false;
    }
    // Cleared last, because shm_unlink above needs the name.
    systemName_.clear();
}

} // namespace platform::process
