#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class IEventObserver;

// The parts of a state a whole load replaces: a part of theirs is taken and
// re-read in place when the load meets its number, instead of being released
// with the rest and made anew.
class CRetiredParts {
public:
    CRetiredParts() = default;
    ~CRetiredParts();
    CRetiredParts(const CRetiredParts&) = delete;
    CRetiredParts& operator=(const CRetiredParts&) = delete;

    // Takes over the list's parts; the list is left empty.
    void Add(CGUIComponentList& list);
    bool Empty() const { return runs_.empty(); }
    // A part of that number, out of the retired ones, or null.
    RefPtr<CGUIComponent> Take(int number);
    // Calls f on each part not taken.
    template <class F>
    void ForEach(F f) const
    {
        for (const Run& run : runs_)
            for (const RefPtr<CGUIComponent>& part : run.parts)
                if (part)
                    f(part.Get());
    }
    // Releases the parts no load took. Their numbers went when they were
    // retired; the sprite engine has dropped their sprites, and what they
    // were linked to is gone or belongs to the new state, so they go
    // without a trace.
    void ReleaseAll();

private:
    // One list's parts by ascending number; a taken part's place is null.
    struct Run {
        std::vector<std::int32_t> numbers;
        std::vector<RefPtr<CGUIComponent>> parts;
        IEventObserver* observer = nullptr;
        // A load reads a list's parts in ascending order: the place after
        // the last one taken is looked at first.
        std::size_t next = 0;
    };
    void Prefetch(const Run& run, std::size_t at) const;

    std::vector<Run> runs_;
    // Parts are mostly read back into the layer they came from: the run of
    // the last part taken is asked first.
    std::size_t last_ = 0;
};

} // namespace partsengine
