#include "parts/core/component_list.h"

#include <algorithm>
#include <cstdio>

#include "base/interfaces/error_msg_box.h"
#include "base/interfaces/main_system.h"
#include "base/interfaces/vm.h"
#include "base/mainsystem/main_system_registry.h"
#include "parts/core/gui_component.h"
#include "parts/widgets/gui_view.h"
#include "platform/text/sjis.h"

namespace partsengine {
namespace {
// How many parts ahead the per-frame walks start loading a part.
constexpr std::size_t kPrefetchDistance = 8;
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
                                     const PartsServices* services)
    : observer_(observer),
      numberRelease_(numberRelease),
      viewMaker_(viewMaker),
      clippers_(clippers),
      services_(services)
{}

CGUIComponentList::~CGUIComponentList() { RemoveAll(); }

bool CGUIComponentList::IsComponentExists(int number) const
{
    return number > 0 && std::binary_search(numbers_.begin(), numbers_.end(), number);
}

CGUIComponent* CGUIComponentList::FindComponent(int number) const
{
    // A search of the contiguous numbers: every script call naming a part looks here.
    const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
    return it != numbers_.end() && *it == number ? byNumber_[std::size_t(it - numbers_.begin())] : nullptr;
}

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
    map_.emplace(number, part);
    drawOrder_.push_back(part);
    const auto at = std::upper_bound(numbers_.begin(), numbers_.end(), number);
    byNumber_.insert(byNumber_.begin() + (at - numbers_.begin()), part);
    numbers_.insert(at, number);
    return part;
}

void CGUIComponentList::RemoveComponent(int number)
{
    const auto it = map_.find(number);
    if (it == map_.end())
        return;
    CGUIComponent* part = it->second;
    if (numberRelease_)
        numberRelease_->ReleaseComponentNumber(part);
    drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), part));
    const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), number);
    byNumber_.erase(byNumber_.begin() + (at - numbers_.begin()));
    numbers_.erase(at);
    part->RemoveObserver(observer_);
    part->Release();
    map_.erase(number);
}

void CGUIComponentList::RemoveComponentsUpTo(int highest, std::vector<std::int32_t>& tags)
{
    tags.clear();
    std::vector<std::int32_t> numbers;
    for (const auto& [number, part] : map_)
        if (number >= 0 && number <= highest)
            numbers.push_back(number);
    for (int number : numbers) {
        if (CGUIComponent* part = FindComponent(number)) {
            tags.push_back(part->Model().tag);
            RemoveComponent(number);
        }
    }
}

void CGUIComponentList::RemoveAll()
{
    // As RemoveComponent for each part in ascending order, without searching
    // the vectors once per part.
    while (!map_.empty()) {
        const auto it = map_.begin();
        CGUIComponent* part = it->second;
        // Lookups made while the part goes find it no longer.
        const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), it->first);
        if (at != numbers_.end() && *at == it->first)
            byNumber_[std::size_t(at - numbers_.begin())] = nullptr;
        if (numberRelease_)
            numberRelease_->ReleaseComponentNumber(part);
        part->RemoveObserver(observer_);
        part->Release();
        map_.erase(it);
    }
    drawOrder_.clear();
    numbers_.clear();
    byNumber_.clear();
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

void CGUIComponentList::SortDrawOrder()
{
    std::vector<SortKey>& keys = sortKeys_;
    keys.clear();
    const std::size_t count = drawOrder_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPrefetchDistance < count)
            drawOrder_[i + kPrefetchDistance]->PrefetchModel();
        CGUIComponent* part = drawOrder_[i];
        SortKey key{0, 0.0f, 0.0f, part->GetNumber(), part};
        part->GetTotalPosition(key.z, key.y, key.x);
        keys.push_back(key);
    }
    // Parts equal in Z, Y and X go by number, so the order never depends on the sort.
    const auto before = [](const SortKey& a, const SortKey& b) {
        if (a.z != b.z)
            return a.z < b.z;
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return a.number < b.number;
    };
    // The order is total, so an order that is already sorted is the result:
    // most frames move nothing past a neighbour.
    if (std::is_sorted(keys.begin(), keys.end(), before))
        return;
    std::sort(keys.begin(), keys.end(), before);
    for (std::size_t i = 0; i < keys.size(); ++i)
        drawOrder_[i] = keys[i].part;
}

void CGUIComponentList::Update(int elapsed, bool fast, bool messageWindow, int& drawOrder)
{
    std::vector<CGUIComponent*>& parts = updateCopy_;
    parts = drawOrder_;
    const std::size_t count = parts.size();
    auto prefetch = [&](std::size_t i) {
        if (i + kPrefetchDistance < count)
            parts[i + kPrefetchDistance]->PrefetchModel();
        if (i + kPrefetchDistance / 2 < count)
            parts[i + kPrefetchDistance / 2]->PrefetchView();
    };
    for (std::size_t i = 0; i < count; ++i) {
        prefetch(i);
        if (!parts[i]->GetParent())
            parts[i]->Update(elapsed, fast, messageWindow);
    }
    auto takesDrawOrder = [](CGUIComponent* part) {
        return part->Model().show && part->Model().alpha != 0 && part->GetView();
    };
    auto clear = [](CGUIComponent* part) {
        part->Model().dirty = false;
        if (part->GetView())
            part->GetView()->ClearChanges();
    };
    if (parts == drawOrder_) {
        // Nothing came or went during the updates: one walk does both.
        for (std::size_t i = 0; i < count; ++i) {
            prefetch(i);
            CGUIComponent* part = parts[i];
            if (takesDrawOrder(part))
                part->GetView()->AssignZ(drawOrder);
            clear(part);
        }
        return;
    }
    for (CGUIComponent* part : drawOrder_)
        if (takesDrawOrder(part))
            part->GetView()->AssignZ(drawOrder);
    for (CGUIComponent* part : parts)
        clear(part);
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
    image.WriteU32(std::uint32_t(map_.size()));
    for (const auto& [number, part] : map_) {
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

bool CGUIComponentList::Load(fileimage::CFileImageAnalyser& image)
{
    RemoveAll();
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t present = 0;
        if (!image.ReadInt(present))
            return false;
        if (present == 0)
            continue;
        std::int32_t number = 0;
        if (!image.ReadInt(number))
            return false;
        CGUIComponent* part = GetComponent(number);
        if (!part || !part->Load(image, false))
            return false;
    }
    Relink();
    return true;
}

void CGUIComponentList::Relink()
{
    // A loaded parent chain that loops is cut first, as SetParent cuts it.
    for (const auto& [number, part] : map_)
        part->CutParentLoop();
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
