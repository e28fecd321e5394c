/*
 * Keeps the parts of replaced lists so that a load can pull them out by number. Add turns a list
 * into a run, Take searches the runs and nulls the matching place, and ReleaseAll disposes of what
 * remains, also on destruction. Indices stay valid while parts are taken, as no place is erased.
 */
#include "parts/core/retired_parts.h"

#include <algorithm>
#include <utility>

#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"

namespace partsengine {

void CRetiredParts::Add(CGUIComponentList& list)
{
    Run run;
    run.observer = list.Observer();
    list.Surrender(run.numbers, run.parts);
    runs_.push_back(std::move(run));
}

CRetiredParts::~CRetiredParts() { ReleaseAll(); }

RefPtr<CGUIComponent> CRetiredParts::Take(int number)
{
    // Starts at the run of the last success and wraps around: with three runs and last_ at 1 the
    // order is 1, 2, 0.
    for (std::size_t k = 0, r = last_; k < runs_.size(); ++k, r = r + 1 == runs_.size() ? 0 : r + 1) {
        Run& run = runs_[r];
        std::size_t at = run.next;
        if (at >= run.numbers.size() || run.numbers[at] != number) {
            // Needs ascending numbers. With 3, 5, 9 and next at 1, asking for 9 misses on 5 and
            // the search finds index 2.
            at = std::size_t(std::lower_bound(run.numbers.begin(), run.numbers.end(), number) - run.numbers.begin());
            if (at == run.numbers.size() || run.numbers[at] != number)
                continue;
        }
        if (!run.parts[at])
            continue;
        RefPtr<CGUIComponent> part = std::move(run.parts[at]);
        run.next = at + 1;
        last_ = r;
        Prefetch(run, at + 1);
        return part;
    }
    return nullptr;
}

void CRetiredParts::Prefetch(const Run& run, std::size_t at) const
{
    // The parts lie far apart in memory and are all rewritten: the ones a
    // few takes ahead are loaded meanwhile, each step once the one before
    // has brought in the pointers it follows.
    auto ahead = [&](std::size_t n) { return at + n < run.parts.size() ? run.parts[at + n].Get() : nullptr; };
    if (CGUIComponent* part = ahead(4))
        part->PrefetchForLoad(0);
    if (CGUIComponent* part = ahead(3))
        part->PrefetchForLoad(1);
    if (CGUIComponent* part = ahead(1))
        part->PrefetchForLoad(2);
}

void CRetiredParts::ReleaseAll()
{
    for (Run& run : runs_)
        for (RefPtr<CGUIComponent>& part : run.parts)
            if (part) {
                part->RemoveObserver(run.observer);
                part->Discard();
                part.Reset();
            }
    runs_.clear();
    // Take starts indexing at last_, so it must not outlast the runs it pointed into.
    last_ = 0;
}

} // namespace partsengine
