#include "parts/core/component_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/interfaces/error_msg_box.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/vm.h"
#include "base/mainsystem/main_system_registry.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/core/retired_parts.h"
#include "platform/text/sjis.h"

namespace partsengine {
namespace {
// How many parts ahead the per-frame walks start loading a part.
constexpr std::size_t kPrefetchDistance = 8;
// How many parts apart the steps of the update's prefetch chain are.
constexpr std::size_t kChainStep = 3;
} // namespace

void ReportPartsEngineError(const char* text)
{
    IMainSystem* system = GetMainSystemObject();
    auto* vm = system ? static_cast<IVM*>(system->QueryInterface(guids::IVM)) : nullptr;
    auto* box = vm ? static_cast<IErrorMsgBox*>(vm->QueryInterface(&guids::IErrorMsgBox)) : nullptr;
    if (box)
        box->Show(text);
}

CGUIComponentList::CGUIComponentList(IEventObserver* observer, IMakeGUIComponent* numberRelease,
                                     IMakeGUIComponent* viewMaker, CAlphaClipperManager* clippers,
                                     const PartsServices* services, GUIViewFactory viewFactory)
    : observer_(observer),
      numberRelease_(numberRelease),
      viewMaker_(viewMaker),
      clippers_(clippers),
      services_(services),
      viewFactory_(viewFactory)
{}

CGUIComponentList::~CGUIComponentList() { RemoveAll(); }

bool CGUIComponentList::IsComponentExists(int number) const { return index_.Find(number) != nullptr; }

CGUIComponent* CGUIComponentList::FindComponent(int number) const { return index_.Find(number); }

CGUIComponent* CGUIComponentList::GetComponent(int number)
{
    if (number < 1) {
        char text[64];
        std::snprintf(text, sizeof text, platform::text::Sjis("無効なパーツ番号【 %d 】です\n"), number);
        ReportPartsEngineError(text);
        return nullptr;
    }
    if (CGUIComponent* part = FindComponent(number))
        return part;
    auto* part = new CGUIComponent(nullptr, number, this, viewMaker_);
    part->AddObserver(observer_);
    Enter(RefPtr<CGUIComponent>::Adopt(part));
    return part;
}

void CGUIComponentList::Enter(RefPtr<CGUIComponent> part)
{
    const int number = part->GetNumber();
    drawOrder_.push_back(part.Get());
    index_.Insert(number, std::move(part));
    // Loads enter parts in ascending order.
    if (numbers_.empty() || numbers_.back() < number)
        numbers_.push_back(number);
    else
        numbers_.insert(std::upper_bound(numbers_.begin(), numbers_.end(), number), number);
}

CGUIComponent* CGUIComponentList::Adopt(RefPtr<CGUIComponent> held)
{
    CGUIComponent* part = held.Get();
    part->Recycle(this, viewMaker_);
    // A list part has one observer, the stack's message list, which every
    // list of the stack gives it: it stays. (Its observer list is not read:
    // it lies elsewhere in memory.)
    if (part->Subject().ObserverCount() != 1) {
        part->Subject().ClearObservers();
        part->AddObserver(observer_);
    }
    Enter(std::move(held));
    return part;
}

void CGUIComponentList::Surrender(std::vector<std::int32_t>& numbers, std::vector<RefPtr<CGUIComponent>>& parts)
{
    numbers = std::move(numbers_);
    numbers_.clear();
    parts.resize(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        parts[i] = index_.Detach(numbers[i]);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The parts lie far apart in memory: each is loaded some turns ahead.
        if (i + kPrefetchDistance < parts.size() && parts[i + kPrefetchDistance])
            parts[i + kPrefetchDistance]->PrefetchLinks();
        RefPtr<CGUIComponent>& part = parts[i];
        // A part someone else still holds goes its own way.
        if (part && part->References() != 1) {
            part->RemoveObserver(observer_);
            part->Discard();
            part.Reset();
        } else if (part) {
            part->LeaveList();
        }
    }
    drawOrder_.clear();
    index_.Clear();
}

void CGUIComponentList::RemoveComponent(int number)
{
    CGUIComponent* part = index_.Find(number);
    if (!part)
        return;
    if (numberRelease_)
        numberRelease_->ReleaseComponentNumber(part);
    drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), part));
    const RefPtr<CGUIComponent> held = index_.Erase(number);
    numbers_.erase(std::lower_bound(numbers_.begin(), numbers_.end(), number));
    part->RemoveObserver(observer_);
}

void CGUIComponentList::RemoveComponentsUpTo(int highest, std::vector<std::int32_t>& tags)
{
    tags.clear();
    // As RemoveComponent for each such part in ascending order, with the
    // vectors shortened once instead of once per part. Numbers are above 0,
    // so the parts are the first of the sorted numbers.
    const std::size_t count =
        std::size_t(std::upper_bound(numbers_.begin(), numbers_.end(), highest) - numbers_.begin());
    if (count == 0)
        return;
    // Nothing reads the draw order while parts are released.
    std::erase_if(drawOrder_, [&](const CGUIComponent* part) { return part->GetNumber() <= highest; });
    for (std::size_t i = 0; i < count; ++i) {
        CGUIComponent* part = index_.Find(numbers_[i]);
        if (!part)
            continue;
        tags.push_back(part->Model().tag);
        if (numberRelease_)
            numberRelease_->ReleaseComponentNumber(part);
        // Lookups made while the part goes find it no longer, and find the
        // parts still to go.
        const RefPtr<CGUIComponent> held = index_.Erase(numbers_[i]);
        part->RemoveObserver(observer_);
    }
    numbers_.erase(numbers_.begin(), numbers_.begin() + std::ptrdiff_t(count));
}

void CGUIComponentList::RemoveAll()
{
    // As RemoveComponent for each part in ascending order, without searching
    // the vectors once per part.
    // Nothing adds parts while parts are released.
    for (int number : numbers_) {
        // Lookups made while the part goes find it no longer.
        const RefPtr<CGUIComponent> part = index_.Erase(number);
        if (!part)
            continue;
        if (numberRelease_)
            numberRelease_->ReleaseComponentNumber(part.Get());
        part->RemoveObserver(observer_);
    }
    drawOrder_.clear();
    numbers_.clear();
    index_.Clear();
}

void CGUIComponentList::CollectTags(std::vector<std::int32_t>& tags) const
{
    tags.clear();
    for (const CGUIComponent* part : drawOrder_)
        tags.push_back(part->Model().tag);
}

void CGUIComponentList::CollectNumbers(std::vector<std::int32_t>& numbers) const
{
    numbers.insert(numbers.end(), numbers_.begin(), numbers_.end());
}

void CGUIComponentList::CollectInputControllers(std::vector<CPartsController*>& out) const
{
    for (CGUIComponent* part : drawOrder_)
        if (part->Model().show && part->Model().alpha != 0 && part->GetView())
            part->GetView()->CollectInputControllers(out);
}

namespace {

// Words that order as the values do. Zero has one word whatever its sign, as
// -0 and +0 compare equal; every NaN takes the top word, after +inf, so
// that NaN positions keep the order total and equal ones go by number.
std::uint32_t IntOrderWord(int value) { return std::uint32_t(value) ^ 0x80000000u; }

std::uint32_t FloatOrderWord(float value)
{
    if (std::isnan(value))
        return 0xFFFFFFFFu;
    if (value == 0.0f)
        return 0x80000000u;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Sorts the keys by their two words, high then low, one byte at a time
// from the lowest, through the spare vector; bytes every key shares are
// passed over. A screen's keys differ in few bytes (a small range of Z,
// positions inside the screen, the numbers of one screen).
template <class Key>
void RadixSort(std::vector<Key>& keys, std::vector<Key>& spare)
{
    const std::size_t count = keys.size();
    if (count < 2)
        return;
    auto byteOf = [](const Key& key, int b) {
        return unsigned(((b < 8 ? key.low : key.high) >> (8 * (b & 7))) & 0xFFu);
    };
    std::uint64_t highDiffers = 0, lowDiffers = 0;
    for (const Key& key : keys) {
        highDiffers |= key.high ^ keys[0].high;
        lowDiffers |= key.low ^ keys[0].low;
    }
    int passes[16];
    int passCount = 0;
    for (int b = 0; b < 16; ++b)
        if ((((b < 8 ? lowDiffers : highDiffers) >> (8 * (b & 7))) & 0xFFu) != 0)
            passes[passCount++] = b;
    if (passCount == 0)
        return;
    std::array<std::array<std::uint32_t, 256>, 16> counts;
    for (int p = 0; p < passCount; ++p)
        counts[std::size_t(p)].fill(0);
    for (const Key& key : keys)
        for (int p = 0; p < passCount; ++p)
            ++counts[std::size_t(p)][byteOf(key, passes[p])];
    spare.resize(count);
    Key* from = keys.data();
    Key* to = spare.data();
    for (int p = 0; p < passCount; ++p) {
        std::array<std::uint32_t, 256>& at = counts[std::size_t(p)];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : at)
            sum += std::exchange(c, sum);
        for (std::size_t i = 0; i < count; ++i)
            to[at[byteOf(from[i], passes[p])]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys.data())
        keys.swap(spare);
}

} // namespace

void CGUIComponentList::SortDrawOrder()
{
    std::vector<SortKey>& keys = sortKeys_;
    keys.clear();
    treeChangesAtSort_ = treeChanges_;
    const std::size_t count = drawOrder_.size();
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPrefetchDistance < count)
            drawOrder_[i + kPrefetchDistance]->PrefetchModel();
        CGUIComponent* part = drawOrder_[i];
        int z = 0;
        float y = 0.0f, x = 0.0f;
        part->GetTotalPosition(z, y, x);
        SortKey key{(std::uint64_t(IntOrderWord(z)) << 32) | FloatOrderWord(y),
                    (std::uint64_t(FloatOrderWord(x)) << 32) | IntOrderWord(part->GetNumber()),
                    part,
                    false,
                    false,
                    -1,
                    0};
        if (part->IsQuiet()) {
            key.quiet = true;
            key.drawn = part->Model().show && part->Model().alpha != 0;
            if (!part->GetDrawOrderCache(key.firstDrawOrder, key.drawOrderCount))
                key.firstDrawOrder = -1;
        }
        keys.push_back(key);
    }
    // Parts equal in Z, Y and X go by number, so the order never depends on the sort.
    const auto before = [](const SortKey& a, const SortKey& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    };
    // Resolving parents may have linked parts: then the marks read are old.
    quietKnown_ = treeChanges_ == treeChangesAtSort_;
    treeChangesAtSort_ = treeChanges_;
    // The order is total, so an order that is already sorted is the result:
    // most frames move nothing past a neighbour.
    std::size_t descents = 0;
    for (std::size_t i = 1; i < keys.size(); ++i)
        descents += before(keys[i], keys[i - 1]) ? 1 : 0;
    if (descents == 0)
        return;
    // Mostly a few parts moved a few places: insertion costs only their moves.
    // Past a budget of moves, or for keys in no order at all (a screen just
    // made), the general sort takes over.
    std::size_t budget = 4 * keys.size() + 64;
    bool sorted = descents <= keys.size() / 16 + 8;
    for (std::size_t i = 1; i < keys.size() && sorted; ++i) {
        if (!before(keys[i], keys[i - 1]))
            continue;
        const SortKey key = keys[i];
        std::size_t j = i;
        for (; j > 0 && before(key, keys[j - 1]); --j) {
            keys[j] = keys[j - 1];
            if (--budget == 0) {
                sorted = false;
                --j;
                break;
            }
        }
        keys[j] = key;
    }
    if (!sorted)
        RadixSort(keys, sortSpare_);
    for (std::size_t i = 0; i < keys.size(); ++i)
        drawOrder_[i] = keys[i].part;
}

void CGUIComponentList::Update(int elapsed, bool fast, bool messageWindow, int& drawOrder)
{
    std::vector<CGUIComponent*>& parts = updateCopy_;
    parts = drawOrder_;
    const std::size_t count = parts.size();
    // A quiet part (marked at the sort, nothing run since that could change
    // it) would change nothing in its update and clear no marks: it is passed
    // over, which spares reading it again. A part's update changes only that
    // part and its subtree, and a quiet part has none; a link made meanwhile
    // ends the passing over.
    const bool quietKnown = quietKnown_ && sortKeys_.size() == count && treeChanges_ == treeChangesAtSort_;
    quietKnown_ = false;
    auto quiet = [&](std::size_t i) {
        return quietKnown && sortKeys_[i].quiet && sortKeys_[i].part == parts[i] && treeChanges_ == treeChangesAtSort_;
    };
    auto prefetch = [&](std::size_t i) {
        const std::size_t ahead = i + kPrefetchDistance;
        if (ahead < count && !(quietKnown && sortKeys_[ahead].quiet))
            parts[ahead]->PrefetchModel();
    };
    // The parts lie far apart in memory, and an update reads the part, its
    // view, the view's sprites and their engine sprites: each is loaded some
    // parts ahead, once the one before has brought in the pointer to it.
    auto prefetchChain = [&](std::size_t i) {
        for (std::size_t step = 0; step < 4; ++step) {
            const std::size_t ahead = i + kChainStep * (4 - step);
            if (ahead < count && !(quietKnown && sortKeys_[ahead].quiet))
                parts[ahead]->PrefetchForUpdate(int(step));
        }
    };
    auto takesDrawOrder = [](CGUIComponent* part) {
        return part->Model().show && part->Model().alpha != 0 && part->GetView();
    };
    // Gives part i its draw orders and clears its marks, passing over a
    // quiet part whose draw orders stand.
    auto settle = [&](std::size_t i, bool stillQuiet) {
        if (stillQuiet && sortKeys_[i].quiet && sortKeys_[i].part == parts[i]) {
            const SortKey& key = sortKeys_[i];
            if (key.drawn && key.firstDrawOrder == drawOrder) {
                drawOrder += key.drawOrderCount;
                return;
            }
            if (!key.drawn)
                return;
        }
        CGUIComponent* part = parts[i];
        if (takesDrawOrder(part))
            part->AssignZ(drawOrder);
        part->ClearChanges();
    };
    // A plain part without parent or children changes no other part in its
    // update, and no later update reads or changes it while nothing is
    // linked or cut: as long as every part before it is settled, it is
    // settled right after its update, while it is still in the cache, and
    // the second walk starts after it.
    const int firstDrawOrder = drawOrder;
    std::size_t settled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        CGUIComponent* part = parts[i];
        if (!quiet(i)) {
            prefetchChain(i);
            if (!part->GetParent())
                part->Update(elapsed, fast, messageWindow);
        }
        if (settled == i && treeChanges_ == treeChangesAtSort_ && part->IsPlainLeaf()) {
            settle(i, quietKnown);
            settled = i + 1;
        }
    }
    if (parts == drawOrder_) {
        // Nothing came or went during the updates: one walk does both.
        const bool stillQuiet = quietKnown && treeChanges_ == treeChangesAtSort_;
        // A link made after the settled parts may have marked one of them
        // (a new parent): their marks are cleared with the rest.
        if (treeChanges_ != treeChangesAtSort_)
            for (std::size_t i = 0; i < settled; ++i)
                parts[i]->ClearChanges();
        for (std::size_t i = settled; i < count; ++i) {
            prefetch(i);
            settle(i, stillQuiet);
        }
        return;
    }
    drawOrder = firstDrawOrder;
    for (CGUIComponent* part : drawOrder_)
        if (takesDrawOrder(part))
            part->AssignZ(drawOrder);
    for (CGUIComponent* part : parts)
        part->ClearChanges();
}

bool CGUIComponentList::SetCGReductionSize(int size)
{
    for (CGUIComponent* part : drawOrder_)
        if (CGUIPartsView* view = part->GetPartsView(); view && !view->Parts().SetCGReductionSize(size))
            return false;
    return true;
}

bool CGUIComponentList::SetCGThumbnailMode(bool on)
{
    for (CGUIComponent* part : drawOrder_)
        if (CGUIPartsView* view = part->GetPartsView(); view && !view->Parts().SetCGThumbnailMode(on))
            return false;
    return true;
}

bool CGUIComponentList::Save(fileimage::CFileImageMaker& image, SaveMode mode, bool tolerant) const
{
    image.WriteU32(std::uint32_t(numbers_.size()));
    for (int number : numbers_) {
        CGUIComponent* part = index_.Find(number);
        const bool present = part->Model().saveFlag && (mode == SaveMode::All || part->IsTotalShow(true));
        if (!present) {
            image.WriteInt(0);
            continue;
        }
        // A part whose record fails is written as absent: nothing half-written stays.
        const std::size_t mark = image.GetSize();
        image.WriteInt(1).WriteInt(number);
        if (!part->Save(image)) {
            if (!tolerant)
                return false;
            image.GetBuffer().resize(mark);
            image.WriteInt(0);
        }
    }
    return true;
}

bool CGUIComponentList::Load(fileimage::CFileImageAnalyser& image, CRetiredParts* retired)
{
    RemoveAll();
    // Re-linking changes nothing when no part read names a parent or a child.
    bool linked = false;
    bool widgets = false;
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    // Room for the parts the rest of the image can hold (a part's record
    // takes hundreds of bytes), never for what the count claims.
    const std::size_t room = std::min<std::size_t>(count, image.GetRemaining() / 256);
    index_.Reserve(room);
    drawOrder_.reserve(room);
    numbers_.reserve(room);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t present = 0;
        if (!image.ReadInt(present))
            return false;
        if (present == 0)
            continue;
        std::int32_t number = 0;
        if (!image.ReadInt(number))
            return false;
        // Entered under its number after the look-ups below.
        index_.Prefetch(number);
        fileimage::CRecordScope record(image, "part", number);
        // A part of a replaced state with this number is re-read in place
        // of a new one: the same result, without releasing and remaking it.
        // Records come in ascending order: a number above the last one
        // entered is not in the list yet.
        CGUIComponent* part = numbers_.empty() || number > numbers_.back() ? nullptr : FindComponent(number);
        bool recycled = false;
        if (!part && retired && number >= 1)
            if (RefPtr<CGUIComponent> old = retired->Take(number))
                part = Adopt(std::move(old)), recycled = true;
        if (!part)
            part = GetComponent(number);
        if (!part || !record.Close(part->Load(image, false, recycled)))
            return false;
        linked = linked || part->Model().parent > 0 || !part->Model().children.empty();
        widgets = widgets || part->GetWidgetView();
    }
    if (linked)
        Relink();
    // A widget read before the parts it listens to (a radio-button box's
    // members) finds them now.
    if (widgets)
        for (int number : numbers_)
            if (CGUIWidgetView* widget = FindComponent(number)->GetWidgetView())
                widget->AfterListLoad();
    return true;
}

void CGUIComponentList::Relink()
{
    // A loaded parent chain that loops is cut first, as SetParent cuts it.
    for (int number : numbers_)
        index_.Find(number)->CutParentLoop();
    std::vector<std::int32_t> numbers = numbers_;
    for (int number : numbers) {
        CGUIComponent* part = FindComponent(number);
        if (!part || part->GetParent())
            continue;
        const std::vector<std::int32_t> children = part->Model().children;
        part->Model().children.clear();
        for (int child : children) {
            CGUIComponent* c = child > 0 ? GetComponent(child) : nullptr;
            if (c && c != part && c->SetParent(number)) {
                part->Model().RemoveChildNumber(child);
                part->Model().children.push_back(child);
                part->Model().dirty = true;
            }
        }
    }
}

} // namespace partsengine
