#include "base/component/ref_ptr.h"
#include <gtest/gtest.h>
#include <utility>

#include "base/component/ref_counted.h"

namespace {

// Counts live in the test, so they can be read after the object is gone.
struct Counts {
    int refs = 1;
    int addRefs = 0;
    int releases = 0;
    bool deleted = false;
};

class CCounted final : public IInterface {
public:
    explicit CCounted(Counts& counts) : counts_(counts) {}
    int AddRef() override
    {
        ++counts_.addRefs;
        return ++counts_.refs;
    }
    int Release() override
    {
        ++counts_.releases;
        const int left = --counts_.refs;
        if (left == 0) {
            counts_.deleted = true;
            delete this;
        }
        return left;
    }

private:
    Counts& counts_;
};

TEST(RefPtr, AdoptTakesTheReferenceAndShareAddsOne)
{
    Counts adopted, shared;
    {
        auto a = RefPtr<CCounted>::Adopt(new CCounted(adopted));
        CCounted* raw = new CCounted(shared);
        auto s = RefPtr<CCounted>::Share(raw);
        EXPECT_EQ(adopted.refs, 1);
        EXPECT_EQ(shared.refs, 2);
        EXPECT_EQ(s.Get(), raw);
        EXPECT_EQ(s.operator->(), raw);
        raw->Release(); // the creation reference; the holder keeps it alive
        EXPECT_FALSE(shared.deleted);
    }
    EXPECT_TRUE(adopted.deleted);
    EXPECT_EQ(adopted.addRefs, 0);
    EXPECT_EQ(adopted.releases, 1);
    EXPECT_TRUE(shared.deleted);
    EXPECT_EQ(shared.addRefs, 1);
    EXPECT_EQ(shared.releases, 2);

    // Nothing held: no calls, false, and sharing null holds nothing.
    RefPtr<CCounted> empty = RefPtr<CCounted>::Share(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr);
    empty.Reset();
    EXPECT_EQ(empty.Release(), nullptr);
}

TEST(RefPtr, MoveCarriesTheOneReference)
{
    Counts c;
    {
        auto a = RefPtr<CCounted>::Adopt(new CCounted(c));
        RefPtr<CCounted> b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_TRUE(b);
        RefPtr<CCounted> d;
        d = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_TRUE(d);
        EXPECT_EQ(c.refs, 1);
        // Into a holder of the interface, as a cache's hand-out is taken.
        RefPtr<IInterface> base = std::move(d);
        EXPECT_FALSE(d);
        EXPECT_TRUE(base);
        EXPECT_EQ(c.refs, 1);
    }
    EXPECT_EQ(c.addRefs, 0);
    EXPECT_EQ(c.releases, 1);
    EXPECT_TRUE(c.deleted);

    // Assigning over a held object lets that one go.
    Counts first, second;
    auto x = RefPtr<CCounted>::Adopt(new CCounted(first));
    x = RefPtr<CCounted>::Adopt(new CCounted(second));
    EXPECT_TRUE(first.deleted);
    EXPECT_FALSE(second.deleted);
    x = nullptr;
    EXPECT_TRUE(second.deleted);
}

TEST(RefPtr, ResetAndReleaseHandTheReferenceOnOnce)
{
    Counts first, second;
    auto p = RefPtr<CCounted>::Adopt(new CCounted(first));
    auto* next = new CCounted(second);
    p.Reset(next);
    EXPECT_TRUE(first.deleted);
    EXPECT_EQ(p.Get(), next);

    // Resetting to the object held, with a second reference: one is let go.
    next->AddRef();
    p.Reset(next);
    EXPECT_EQ(second.refs, 1);
    EXPECT_FALSE(second.deleted);

    CCounted* out = p.Release();
    EXPECT_EQ(out, next);
    EXPECT_FALSE(p);
    p.Reset(); // empty: nothing released
    EXPECT_EQ(second.refs, 1);
    EXPECT_EQ(second.releases, 1);
    out->Release();
    EXPECT_TRUE(second.deleted);
}

// A release that reaches back into its holder finds it already changed.
class CReachBack final : public CRefCounted<IInterface> {
public:
    explicit CReachBack(RefPtr<CReachBack>*& holder, bool& sawEmpty) : holder_(holder), sawEmpty_(sawEmpty) {}
    ~CReachBack() override { sawEmpty_ = holder_ && !*holder_; }

private:
    RefPtr<CReachBack>*& holder_;
    bool& sawEmpty_;
};

TEST(RefPtr, HolderIsEmptyWhileItsObjectGoes)
{
    RefPtr<CReachBack>* holder = nullptr;
    bool sawEmpty = false;
    auto p = RefPtr<CReachBack>::Adopt(new CReachBack(holder, sawEmpty));
    holder = &p;
    p.Reset();
    EXPECT_TRUE(sawEmpty);
}

} // namespace
