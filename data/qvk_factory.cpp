/*
 * Keeps one archive object per number and offers them to other components and to scripts. Opening,
 * fetching and the script functions that take a number go through one look-up that makes a missing
 * object, so asking about an unused number leaves an empty object behind. The script handlers run
 * on the factory held in the slot.
 */
#include "data/qvk_factory.h"

#include "base/filesystem/file_ops.h"
#include "base/interfaces/string.h"
#include "data/qvk/qvk_file.h"
#include "data/qvk/qvk_names.h"

namespace qvkfactory {

CQVKFactory::~CQVKFactory()
{
    for (auto& [number, file] : files_)
        file->Release();
}

bool CQVKFactory::Exist(const char* name) { return filesystem::FileExists(MakeArchivePath(name ? name : "")); }

bool CQVKFactory::Open(int number, const char* name) { return GetFile(number)->OpenByName(name ? name : ""); }

IQVKFile* CQVKFactory::Get(int number) { return GetFile(number); }

CQVKFile* CQVKFactory::GetFile(int number)
{
    // Indexing puts in a null for a new number, and the reference lets the new object replace it
    // at once, so the loops over the map need no null check.
    CQVKFile*& file = files_[number];
    if (!file)
        file = new CQVKFile;
    return file;
}

// Each object answers with the mark from the last header it accepted; one that has accepted none
// counts as rebuilt, as the mark starts true.
bool CQVKFactory::AreAllRebuilt() const
{
    for (const auto& [number, file] : files_)
        if (!file->IsRebuilt())
            return false;
    return true;
}

} // namespace qvkfactory

namespace {

CComponentSlot<qvkfactory::CQVKFactory, SlotRelease::Release> g_slot("QVKFactory");

using Factory = qvkfactory::CQVKFactory;
using Args = CLibraryArgs;

// Every function works on the factory's archive objects and fails without it.
template <auto serve>
constexpr LibraryHandler OnFactory = ServeOnObject<g_slot, serve>;

std::intptr_t Exist(Factory& f, const Args& a) { return f.Exist(a.Text(0)); }
std::intptr_t Open(Factory& f, const Args& a) { return f.Open(a.Int(0), a.Text(1)); }
std::intptr_t GetNumofFile(Factory& f, const Args& a) { return f.Get(a.Int(0))->GetNumofFile(); }
// The script's prefix and suffix searches run the same containment filter.
std::intptr_t FindFiles(Factory& f, const Args& a) { return f.Get(a.Int(0))->FindFiles(a.Text(1)); }
std::intptr_t GetNumofFound(Factory& f, const Args& a) { return f.Get(a.Int(0))->GetNumofFound(); }

// The name functions write into the string variable and leave the result word alone.
template <const char* (IQVKFile::*name)(int)>
void WriteName(Factory& f, const Args& a)
{
    // An index outside the list yields "", so the script variable is emptied rather than left as
    // it was.
    const char* value = (f.Get(a.Int(0))->*name)(a.Int(1));
    if (IString* out = a.Str(2))
        out->Set(value);
}

// The third field equals the number of arguments the handler reads: GetFileName takes 3, the
// archive number, the index and the output string.
constexpr LibraryFunction kFunctions[] = {
    {0, "Exist", 1, OnFactory<Exist>},
    {1, "Open", 2, OnFactory<Open>},
    {2, "GetNumofFile", 1, OnFactory<GetNumofFile>},
    {3, "GetFileName", 3, OnFactory<WriteName<&IQVKFile::GetFileName>>},
    {4, "FindFiles", 2, OnFactory<FindFiles>},
    {5, "FindFilesByPrefix", 2, OnFactory<FindFiles>},
    {6, "FindFilesBySuffix", 2, OnFactory<FindFiles>},
    {7, "GetNumofFound", 1, OnFactory<GetNumofFound>},
    {8, "GetFoundName", 3, OnFactory<WriteName<&IQVKFile::GetFoundName>>},
};

constexpr ScriptLibrary kLibrary{"QVKFactory", kFunctions};

} // namespace

const ComponentDescriptor kQVKFactoryComponent{"QVKFactory", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                               &kLibrary};

qvkfactory::CQVKFactory* GetQVKFactoryComponent() { return g_slot.Get(); }

bool AreAllQVKArchivesRebuilt()
{
    const qvkfactory::CQVKFactory* factory = g_slot.Get();
    return !factory || factory->AreAllRebuilt();
}
