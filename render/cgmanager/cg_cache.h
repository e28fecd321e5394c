#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/interface.h"

class ISurface;

namespace cgmanager {

// Decoded pictures by name, most recently used first, within a byte budget.
// Names compare byte for byte, letter case included.
class CCGCache final : public CRefCounted<IInterface> {
public:
    explicit CCGCache(std::int64_t budget) : budget_(budget) {}

    // The named picture with a reference added, moved to the front; null when absent.
    ISurface* Find(const std::string& name);
    bool Contains(const std::string& name) const;
    // Puts the picture first with a reference of its own, then drops the least
    // recently used pictures while over budget; the newest always stays.
    void Add(const std::string& name, ISurface* picture);

    // What a picture costs against the budget: its pixel and alpha rows.
    static std::int64_t Cost(ISurface* picture);
    std::int64_t GetTotalCost() const { return total_; }
    std::size_t GetCount() const { return entries_.size(); }

private:
    ~CCGCache() override;

    struct Entry {
        std::string name;
        RefPtr<ISurface> picture;
        std::int64_t cost;
    };
    std::list<Entry> entries_;
    // The entries by name: every parts CG setter asks by name, and a scan of
    // the list compared each name held.
    std::unordered_map<std::string, std::list<Entry>::iterator> byName_;
    std::int64_t total_ = 0;
    std::int64_t budget_;
};

} // namespace cgmanager
