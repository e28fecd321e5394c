/*
 * Moves whole runs of words on and off the operand stack; CopyUsed yields them bottom first, the
 * order in which Restore pushes them back.
 */
#include "vm/vm_stack.h"

namespace kelp3vm {

CVMStack::CVMStack(std::size_t capacity) : words_(capacity) {}

bool CVMStack::PushArray(const std::int32_t* words, std::size_t count)
{
    if (count > words_.size() - top_)
        return false;
    for (std::size_t i = count; i > 0; --i)
        words_[top_++] = words[i - 1];
    return true;
}

std::vector<std::int32_t> CVMStack::CopyUsed() const
{
    return std::vector<std::int32_t>(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(top_));
}

void CVMStack::Restore(const std::vector<std::int32_t>& words)
{
    top_ = 0;
    // Grows by the full count: 20000 words into a 16384 block make 36384, leaving 16384 free above
    // them.
    if (words.size() > words_.size())
        words_.resize(words_.size() + words.size());
    for (std::int32_t w : words)
        words_[top_++] = w;
}

} // namespace kelp3vm
