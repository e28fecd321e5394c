#include "data/qvk_factory.h"

#include "base/component/component_slot.h"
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
    CQVKFile*& file = files_[number];
    if (!file)
        file = new CQVKFile;
    return file;
}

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

const char* Text(std::intptr_t word)
{
    auto* text = reinterpret_cast<IString*>(word);
    const char* value = text ? text->Get() : nullptr;
    return value ? value : "";
}

void SetText(std::intptr_t word, const char* value)
{
    if (auto* text = reinterpret_cast<IString*>(word))
        text->Set(value);
}

int Int(std::intptr_t word) { return static_cast<int>(word); }

} // namespace

bool CreateQVKFactoryComponent()
{
    g_slot.Replace(new qvkfactory::CQVKFactory);
    return true;
}

void ReleaseQVKFactoryComponent() { g_slot.Reset(); }

qvkfactory::CQVKFactory* GetQVKFactoryComponent() { return g_slot.Get(); }

bool CallQVKFactoryFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    qvkfactory::CQVKFactory* factory = g_slot.Get();
    if (!factory)
        return false;
    switch (function) {
    case 0: *result = factory->Exist(Text(args[0])) ? 1 : 0; return true;
    case 1: *result = factory->Open(Int(args[0]), Text(args[1])) ? 1 : 0; return true;
    case 2: *result = factory->Get(Int(args[0]))->GetNumofFile(); return true;
    case 3: SetText(args[2], factory->Get(Int(args[0]))->GetFileName(Int(args[1]))); return true;
    case 4:
    case 5:
    case 6:
        // The script's prefix and suffix numbers run the same containment filter.
        *result = factory->Get(Int(args[0]))->FindFiles(Text(args[1]));
        return true;
    case 7: *result = factory->Get(Int(args[0]))->GetNumofFound(); return true;
    case 8: SetText(args[2], factory->Get(Int(args[0]))->GetFoundName(Int(args[1]))); return true;
    default: return false;
    }
}

bool AreAllQVKArchivesRebuilt()
{
    const qvkfactory::CQVKFactory* factory = g_slot.Get();
    return !factory || factory->AreAllRebuilt();
}
