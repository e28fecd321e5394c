#pragma once
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/parts_services.h"

namespace partsengine {

class CAlphaClipperManager;
class CGUIComponent;
class CGUIView;
class CPartsController;
class IEventObserver;
class IMakeGUIComponent;

// Makes a new view of a type 0-10 for the part; null for another type. The
// widget kinds stand above the parts core, which makes their views only
// through the factory its layers are given (the widgets' MakeGUIView).
using GUIViewFactory = CGUIView* (*)(int type, CGUIComponent* component, const PartsServices* services);

enum class SaveMode { All, ShownOnly };

class CRetiredParts;

// Hands a text to the script machine's error report; nothing without one.
void ReportPartsEngineError(const char* text);

// The parts of one layer by number, in draw order.
class CGUIComponentList {
public:
    // Without a view factory, a record of a widget part fails to load.
    CGUIComponentList(IEventObserver* observer, IMakeGUIComponent* numberRelease, IMakeGUIComponent* viewMaker,
                      CAlphaClipperManager* clippers, const PartsServices* services,
                      GUIViewFactory viewFactory = nullptr);
    virtual ~CGUIComponentList();
    CGUIComponentList(const CGUIComponentList&) = delete;
    CGUIComponentList& operator=(const CGUIComponentList&) = delete;

    bool IsComponentExists(int number) const;
    // The part of that number, created when missing; null (after the script error) for a number below 1.
    CGUIComponent* GetComponent(int number);
    // The part of that number, or null; never creates.
    CGUIComponent* FindComponent(int number) const;
    void RemoveComponent(int number);
    void RemoveComponentsUpTo(int highest, std::vector<std::int32_t>& tags);
    void RemoveAll();
    void CollectTags(std::vector<std::int32_t>& tags) const;
    void CollectNumbers(std::vector<std::int32_t>& numbers) const;
    void CollectInputControllers(std::vector<CPartsController*>& out) const;
    // Sorts the draw order: total Z, then total Y, then total X.
    void SortDrawOrder();
    void Update(int elapsed, bool fast, bool messageWindow, int& drawOrder);
    bool SetCGReductionSize(int size);
    bool SetCGThumbnailMode(bool on);

    // A tolerant save writes a part whose record fails as absent and goes on.
    bool Save(fileimage::CFileImageMaker& image, SaveMode mode, bool tolerant) const;
    // Parts of the records come from the retired lists where they have one.
    bool Load(fileimage::CFileImageAnalyser& image, CRetiredParts* retired = nullptr);

    // Hands every part over to a CRetiredParts, in ascending number order,
    // leaving the list empty; the parts forget the list, and a part someone
    // else holds too is released.
    void Surrender(std::vector<std::int32_t>& numbers, std::vector<RefPtr<CGUIComponent>>& parts);
    IEventObserver* Observer() const { return observer_; }
    const std::vector<std::int32_t>& Numbers() const { return numbers_; }

    const std::vector<CGUIComponent*>& DrawOrder() const { return drawOrder_; }
    // A part was linked to or cut from a parent, or lost its children.
    void NoteTreeChange() { ++treeChanges_; }
    // Something may have changed parts between the sort and the update (the
    // input pass, motion): the update looks at every part.
    void ForgetQuietParts() { quietKnown_ = false; }
    std::size_t Size() const { return numbers_.size(); }
    CAlphaClipperManager* GetAlphaClippers() const { return clippers_; }
    const PartsServices* GetServices() const { return services_; }
    GUIViewFactory GetViewFactory() const { return viewFactory_; }

private:
    // Parts by number: every script call that names a part looks here, so a
    // lookup costs the same for any count. Numbers near the ones in use (the
    // dense run a script mostly uses) stand in a vector by number, which a
    // screen made in number order fills and reads in order; the others are
    // open-addressed with linear probing, so a far number costs no memory.
    class NumberIndex {
    public:
        CGUIComponent* Find(std::int32_t number) const
        {
            if (IsDense(number))
                return dense_[std::size_t(number)].Get();
            if (slots_.empty() || number < 1)
                return nullptr;
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = Home(number);; i = (i + 1) & mask) {
                const Slot& slot = slots_[i];
                if (slot.number == number)
                    return slot.part.Get();
                if (slot.number == 0)
                    return nullptr;
            }
        }
        // The number is not in the index yet.
        void Insert(std::int32_t number, RefPtr<CGUIComponent> part);
        // Hands out the part's reference with the entry; null for an unknown number.
        RefPtr<CGUIComponent> Erase(std::int32_t number);
        // Hands out the part's reference and leaves the entry without it, for
        // a Clear to follow.
        RefPtr<CGUIComponent> Detach(std::int32_t number);
        void Clear();
        // Room for that many numbers without growing.
        void Reserve(std::size_t count);
        // Starts loading the entry of the number (where its probe begins):
        // the entries of a large list are seldom all in the cache.
        void Prefetch(std::int32_t number) const
        {
            if (IsDense(number))
                __builtin_prefetch(&dense_[std::size_t(number)]);
            else if (!slots_.empty())
                __builtin_prefetch(&slots_[Home(number)]);
        }

    private:
        struct Slot {
            std::int32_t number = 0; // 0: empty (parts are numbered from 1)
            RefPtr<CGUIComponent> part;
        };
        bool IsDense(std::int32_t number) const { return number >= 1 && std::size_t(number) < dense_.size(); }
        std::size_t Home(std::int32_t number) const
        {
            return std::size_t((std::uint32_t(number) * 0x9E3779B9u) >> shift_);
        }
        // Makes the vector reach the number, moving the parts of the new
        // range out of the table.
        void GrowDense(std::int32_t number);
        void InsertSlot(std::int32_t number, RefPtr<CGUIComponent> part);
        void Grow();
        void Rehash(std::size_t size);

        // By number below its size; null where there is none.
        std::vector<RefPtr<CGUIComponent>> dense_;
        std::size_t denseCount_ = 0;
        std::vector<Slot> slots_;
        std::size_t count_ = 0;
        unsigned shift_ = 32;
    };

    void Relink();
    // Enters a part new to the list, with the list's reference.
    void Enter(RefPtr<CGUIComponent> part);
    // A retired part made as new for this list, then entered.
    CGUIComponent* Adopt(RefPtr<CGUIComponent> part);

    IEventObserver* observer_;
    IMakeGUIComponent* numberRelease_;
    // The parts, by number in the index (which holds one reference to
    // each) and in the ascending numbers, and in draw order.
    std::vector<CGUIComponent*> drawOrder_;
    std::vector<std::int32_t> numbers_; // ascending
    NumberIndex index_;
    IMakeGUIComponent* viewMaker_;
    CAlphaClipperManager* clippers_;
    const PartsServices* services_;
    GUIViewFactory viewFactory_;
    // Per-frame work space, kept to spare the allocations.
    struct SortKey {
        // Z and Y, then X and the number, each mapped to an unsigned word
        // that orders as the value does (a NaN position after +inf), so that
        // two integer compares order two parts.
        std::uint64_t high;
        std::uint64_t low;
        CGUIComponent* part;
        // What the update needs of a quiet part, read with its position so
        // that the update need not visit it: whether it takes draw orders,
        // and its standing ones (first -1: none).
        bool quiet;
        bool drawn;
        int firstDrawOrder;
        int drawOrderCount;
    };
    std::vector<SortKey> sortKeys_;
    std::vector<SortKey> sortSpare_;
    // The keys stand in draw order and their quiet marks hold, as long as
    // no part was linked or cut since (treeChanges_ as then).
    bool quietKnown_ = false;
    std::uint32_t treeChanges_ = 0;
    std::uint32_t treeChangesAtSort_ = 0;
    std::vector<CGUIComponent*> updateCopy_;
};

} // namespace partsengine
