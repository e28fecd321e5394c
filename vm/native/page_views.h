#pragma once
#include <memory>
#include <vector>

class IString;
class IMemory;
class IVMArray;
class IVMStruct;
class IVMGlobal;

namespace kelp3vm {

class CPage;
class CPageManager;
struct Variable;

// The views components get of one page: each kind is made on its first
// request and lives as long as the page object, so a call allocates nothing.
class CPageViews {
public:
    explicit CPageViews(CPage* page);
    ~CPageViews();
    CPageViews(const CPageViews&) = delete;
    CPageViews& operator=(const CPageViews&) = delete;

    // The page's views (created when missing).
    static CPageViews& Of(CPage* page);

    IString* String();
    IVMStruct* Struct();
    IVMArray* Array();
    IMemory* Memory();
    // globals: the image's global list, for the names.
    IVMGlobal* Global(const std::vector<Variable>* globals);

private:
    CPage* page_;
    std::unique_ptr<IString> string_;
    std::unique_ptr<IVMStruct> struct_;
    std::unique_ptr<IVMArray> array_;
    std::unique_ptr<IMemory> memory_;
    std::unique_ptr<IVMGlobal> global_;
};

// The view of the page numbered `number`; null when that number names no page
// of the view's kind (string, struct, array and global pages respectively).
IString* GetStringView(CPageManager& pages, int number);
IVMStruct* GetStructView(CPageManager& pages, int number);
IVMArray* GetArrayView(CPageManager& pages, int number);
IVMGlobal* GetGlobalView(CPageManager& pages, int number, const std::vector<Variable>& globals);
// The raw bytes of a page of any kind.
IMemory* GetMemoryView(CPageManager& pages, int number);

// The page of the kind that slot `index` of `holder` names; null when none.
CPage* ReferencedPage(const CPage* holder, int index, int kind);

} // namespace kelp3vm
