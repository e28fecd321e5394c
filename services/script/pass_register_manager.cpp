/*
 * Keeps registers of integers and texts for scripts, each in a compressed file of its own. A
 * script call names a register by handle; CManager finds or creates it, and the CPassRegister
 * method first passes Ready, which demands a file name and loads the file once. Changes go to the
 * sets in memory and then straight to disk through Save, so there is no separate save call.
 * Loading and saving share the payload layout of MakePayload and ParsePayload, wrapped by
 * storefile under the tag "PSR".
 */
#include "services/script/pass_register_manager.h"

#include "base/common/path.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/filesystem/settings_file.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "services/script/store_file.h"

namespace passregister {

// The sets iterate in sorted order, so equal contents give equal bytes whatever the order of
// insertion.
std::vector<unsigned char> MakePayload(const IntegerSet& integers, const TextSet& texts)
{
    fileimage::CFileImageMaker image;
    image.WriteInt(static_cast<std::int32_t>(integers.size()));
    for (std::int32_t value : integers)
        image.WriteInt(value);
    image.WriteInt(static_cast<std::int32_t>(texts.size()));
    for (const std::string& text : texts)
        image.WriteString(text.c_str());
    return std::move(image.GetBuffer());
}

bool ParsePayload(const unsigned char* data, std::size_t size, IntegerSet& integers, TextSet& texts)
{
    integers.clear();
    texts.clear();
    // An empty payload is valid and means two empty sets.
    if (size == 0)
        return true;
    fileimage::CFileImageAnalyser reader(data, size);
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    // The count is not trusted for any allocation: one that is too large ends when the reader runs
    // out, a negative one reads nothing. Entries read before a failure stay in the sets.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        if (!reader.ReadInt(value))
            return false;
        integers.insert(value);
    }
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string text;
        if (!reader.ReadString(text))
            return false;
        texts.insert(std::move(text));
    }
    return true;
}

std::string CPassRegister::GetPath() const
{
    IMainSystem* system = GetMainSystemObject();
    auto* paths = system ? static_cast<IKelpxPath*>(system->QueryInterface(guids::IKelpxPath)) : nullptr;
    auto* ini = system ? static_cast<IKelp0Ini2*>(system->QueryInterface(guids::IKelp0Ini2)) : nullptr;
    // The empty path tells Load and Save that there is no place to read or write, and both then
    // fail.
    if (!paths || !ini)
        return {};
    const char* userData = paths->GetUserDataFolder();
    const char* saveFolder = ini->GetSaveFolder();
    // Only the save folder gets a backslash added; the user-data folder is joined as it comes, and
    // a null folder counts as empty.
    return std::string(userData ? userData : "") + common::AddBackslashIfMissing(saveFolder ? saveFolder : "") +
        fileName_;
}

bool CPassRegister::Load()
{
    const std::string path = GetPath();
    if (path.empty())
        return false;
    std::vector<unsigned char> file;
    // An empty file holds nothing yet, like no file.
    if (filesystem::ReadSettingsFile(path, file, {.emptyFails = false}) == filesystem::ReadResult::Failed)
        return false;
    if (!file.empty()) {
        std::vector<unsigned char> payload;
        switch (storefile::Unpack("PSR", file.data(), file.size(), payload)) {
        // Returning before loaded_ is set makes the next call try the load again, and keeps the
        // changing methods from writing over a file that could not be read.
        case storefile::Unpacked::Refused: return false;
        case storefile::Unpacked::Empty: break;
        case storefile::Unpacked::Payload:
            if (!ParsePayload(payload.data(), payload.size(), integers_, texts_))
                return false;
            break;
        }
    }
    loaded_ = true;
    return true;
}

bool CPassRegister::Save()
{
    if (!loaded_)
        return true;
    const std::string path = GetPath();
    std::vector<unsigned char> file;
    // MakePayload writes both sets in full, so each save replaces the whole content.
    if (path.empty() || !storefile::Pack("PSR", MakePayload(integers_, texts_), file))
        return false;
    return filesystem::WriteSettingsFile(path, file);
}

bool CPassRegister::Ready()
{
    if (fileName_.empty())
        return ShowErrorMessage("%s", platform::text::Sjis("ファイル名が登録されていない状態で機能が呼び出されました"));
    // Loads on the first use only; after that the sets in memory are the current state and the
    // file is not read again.
    return loaded_ || Load();
}

bool CPassRegister::AddInt(std::int32_t value)
{
    if (!Ready())
        return false;
    // insert reports false for a value that is already there, and then nothing is written and the
    // answer is true. If the write fails the answer is false, but the value stays in the set and
    // goes out with the next successful Save.
    return !integers_.insert(value).second || Save();
}

bool CPassRegister::AddText(const char* text)
{
    if (!Ready())
        return false;
    // Null is stored as the empty text; RemoveText and HasText treat it the same way.
    return !texts_.insert(text ? text : "").second || Save();
}

bool CPassRegister::RemoveInt(std::int32_t value)
{
    if (!Ready())
        return false;
    // Removing a value that is not there succeeds without a write.
    return integers_.erase(value) == 0 || Save();
}

bool CPassRegister::RemoveText(const char* text)
{
    if (!Ready())
        return false;
    return texts_.erase(text ? text : "") == 0 || Save();
}

bool CPassRegister::Clear()
{
    if (!Ready())
        return false;
    // Nothing would change, so the file is not touched.
    if (integers_.empty() && texts_.empty())
        return true;
    integers_.clear();
    texts_.clear();
    return Save();
}

// False also when the register has no file name or cannot be loaded, not just when the value is
// missing.
bool CPassRegister::HasInt(std::int32_t value) { return Ready() && integers_.count(value) != 0; }

bool CPassRegister::HasText(const char* text) { return Ready() && texts_.count(text ? text : "") != 0; }

CPassRegister& CManager::Get(std::int32_t handle)
{
    // The index operator adds an empty slot for a new handle, filled just below. Registers live on
    // the heap and are not removed here, so the returned reference stays valid while the manager
    // exists and other handles are added.
    std::unique_ptr<CPassRegister>& slot = registers_[handle];
    if (!slot)
        slot = std::make_unique<CPassRegister>();
    return *slot;
}

} // namespace passregister

namespace {

CComponentSlot<passregister::CManager, SlotRelease::Delete> g_slot("PassRegister");

using passregister::CPassRegister;
using Args = CLibraryArgs;

// Every function is served on the register of the first argument; without the component the answer is 0.
template <bool (*run)(CPassRegister& pass, const Args& a)>
bool InRegister(passregister::CManager& manager, const Args& a)
{
    // Argument 0 is the handle for all functions, so the operations in the table take their own
    // argument from index 1. Even a query creates the register of an unused handle.
    return run(manager.Get(a.Int(0)), a);
}

template <bool (*run)(CPassRegister& pass, const Args& a)>
constexpr LibraryHandler OnRegister = ServeOnObject<g_slot, InRegister<run>, WithoutObject::AnswerZero>;

using P = CPassRegister;

constexpr LibraryFunction kFunctions[] = {
    {0, "SetPassFileName", 2, OnRegister<[](P& p, const Args& a) { return p.SetFileName(a.Text(1)), true; }>},
    {1, "AddPassInt", 2, OnRegister<[](P& p, const Args& a) { return p.AddInt(a.Int(1)); }>},
    {2, "AddPassString", 2, OnRegister<[](P& p, const Args& a) { return p.AddText(a.Text(1)); }>},
    {3, "RemovePassInt", 2, OnRegister<[](P& p, const Args& a) { return p.RemoveInt(a.Int(1)); }>},
    {4, "RemovePassString", 2, OnRegister<[](P& p, const Args& a) { return p.RemoveText(a.Text(1)); }>},
    {5, "ClearPass", 1, OnRegister<[](P& p, const Args&) { return p.Clear(); }>},
    {6, "HasPassInt", 2, OnRegister<[](P& p, const Args& a) { return p.HasInt(a.Int(1)); }>},
    {7, "HasPassString", 2, OnRegister<[](P& p, const Args& a) { return p.HasText(a.Text(1)); }>},
};

const ScriptLibrary kLibrary{"PassRegister", kFunctions};

} // namespace

const ComponentDescriptor kPassRegisterComponent{"PassRegister", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                 &kLibrary};

passregister::CManager* GetPassRegisterManager() { return g_slot.Get(); }
