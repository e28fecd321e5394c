// The list's index of parts by number: a vector for the dense run of numbers
// near the ones in use, an open-addressed table for the others.
#include "parts/core/component_list.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "parts/core/gui_component.h"

namespace partsengine {

namespace {
// The vector of parts by number reaches no further than this, and only to
// numbers up to about twice the parts present: a far number goes in the table.
constexpr std::int32_t kDenseLimit = 1 << 20;
} // namespace

void CGUIComponentList::NumberIndex::Insert(std::int32_t number, RefPtr<CGUIComponent> part)
{
    if (!IsDense(number) && number >= 1 && number < kDenseLimit &&
        std::size_t(number) <= 2 * (denseCount_ + count_) + 1024)
        GrowDense(number);
    if (IsDense(number)) {
        dense_[std::size_t(number)] = std::move(part);
        ++denseCount_;
        return;
    }
    InsertSlot(number, std::move(part));
}

void CGUIComponentList::NumberIndex::InsertSlot(std::int32_t number, RefPtr<CGUIComponent> part)
{
    // At most half full, so that probes stay short and always meet an empty slot.
    if ((count_ + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Home(number);
    while (slots_[i].number != 0)
        i = (i + 1) & mask;
    slots_[i] = Slot{number, std::move(part)};
    ++count_;
}

void CGUIComponentList::NumberIndex::GrowDense(std::int32_t number)
{
    const std::size_t old = dense_.size();
    const std::size_t size =
        std::min(std::max({std::size_t(number) + 1, 2 * old, std::size_t(64)}), std::size_t(kDenseLimit));
    dense_.resize(size);
    if (count_ == 0)
        return;
    // The table is built again without the numbers the vector now reaches.
    std::vector<Slot> table = std::move(slots_);
    slots_.clear();
    count_ = 0;
    shift_ = 32;
    for (Slot& slot : table) {
        if (slot.number == 0)
            continue;
        if (IsDense(slot.number)) {
            if (slot.part)
                ++denseCount_;
            dense_[std::size_t(slot.number)] = std::move(slot.part);
        } else {
            InsertSlot(slot.number, std::move(slot.part));
        }
    }
}

RefPtr<CGUIComponent> CGUIComponentList::NumberIndex::Erase(std::int32_t number)
{
    if (IsDense(number)) {
        RefPtr<CGUIComponent> part = std::move(dense_[std::size_t(number)]);
        if (part)
            --denseCount_;
        return part;
    }
    if (slots_.empty() || number < 1)
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = Home(number);
    while (slots_[hole].number != number) {
        if (slots_[hole].number == 0)
            return nullptr;
        hole = (hole + 1) & mask;
    }
    RefPtr<CGUIComponent> part = std::move(slots_[hole].part);
    // Shifts back the entries of the run after the hole that may stand in it,
    // so that no later lookup stops short at the emptied slot.
    for (std::size_t j = (hole + 1) & mask; slots_[j].number != 0; j = (j + 1) & mask) {
        const std::size_t home = Home(slots_[j].number);
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            slots_[hole] = std::move(slots_[j]);
            hole = j;
        }
    }
    slots_[hole] = Slot{};
    --count_;
    return part;
}

RefPtr<CGUIComponent> CGUIComponentList::NumberIndex::Detach(std::int32_t number)
{
    if (IsDense(number))
        return std::move(dense_[std::size_t(number)]);
    if (slots_.empty() || number < 1)
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(number);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.number == number)
            return std::move(slot.part);
        if (slot.number == 0)
            return nullptr;
    }
}

void CGUIComponentList::NumberIndex::Clear()
{
    dense_.clear();
    denseCount_ = 0;
    slots_.clear();
    count_ = 0;
    shift_ = 32;
}

void CGUIComponentList::NumberIndex::Grow() { Rehash(slots_.empty() ? 16 : slots_.size() * 2); }

void CGUIComponentList::NumberIndex::Reserve(std::size_t count)
{
    // Loaded numbers mostly run densely from 1.
    dense_.reserve(std::min(2 * count + 1024, std::size_t(kDenseLimit)));
}

void CGUIComponentList::NumberIndex::Rehash(std::size_t size)
{
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(size);
    shift_ = 32 - unsigned(std::countr_zero(size));
    count_ = 0;
    for (Slot& slot : old)
        if (slot.number != 0)
            InsertSlot(slot.number, std::move(slot.part));
}

} // namespace partsengine
