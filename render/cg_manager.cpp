/*
 * Serves decoded pictures by name to the program and to scripts, keeping recent ones in a cache.
 * Init gathers the services and makes the cache last; until it has done so GetCG answers null. A
 * request goes from the cache to the debug loader and then to the archive, whose entry is either
 * decoded directly or, when it carries the DCF tag, rebuilt by DecodeDCF. That step calls GetCG
 * again for the base picture, so the path is recursive, and rebuilding_ records the names in
 * progress to bound it.
 */
#include "render/cg_manager.h"

#include <algorithm>

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/surface.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "base/zlib/zlib_object.h"
#include "data/qvk/qvk_names.h"
#include "data/qvk_factory.h"
#include "platform/text/sjis.h"
#include "render/cgmanager/cg_cache.h"
#include "render/cgmanager/dcf_file.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"

namespace cgmanager {
namespace {

// Copies every block flagged non-zero from the base picture into the new
// one; false, touching nothing, when the two do not match block for block.
bool MergeBlocks(ISurface* picture, ISurface* base, const std::vector<std::uint8_t>& flags)
{
    // These tests together keep the copy inside both surfaces. A 640 x 480 picture has 40 x 30
    // blocks and therefore needs exactly 1200 flags.
    const int width = picture->GetWidth(), height = picture->GetHeight();
    const bool fits = width >= kDCFBlockSize && height >= kDCFBlockSize && width % kDCFBlockSize == 0 &&
        height % kDCFBlockSize == 0 && base->GetWidth() == width && base->GetHeight() == height &&
        base->HasPixel() == picture->HasPixel() && base->HasAlpha() == picture->HasAlpha() &&
        base->GetBitsPerPixel() == 32 && picture->GetBitsPerPixel() == 32 &&
        flags.size() == std::size_t(width / kDCFBlockSize) * std::size_t(height / kDCFBlockSize);
    if (!fits)
        return false;
    const int columns = width / kDCFBlockSize;
    for (std::size_t block = 0; block < flags.size(); ++block) {
        if (flags[block] == 0)
            continue;
        // Flags run row by row. At 40 columns, block 41 is column 1 of row 1, so x = 16 and y =
        // 16.
        const int x = int(block % std::size_t(columns)) * kDCFBlockSize;
        const int y = int(block / std::size_t(columns)) * kDCFBlockSize;
        // Each pass copies one row of the block, 4 * 16 = 64 bytes. The address is asked for anew
        // per row, as the two surfaces may have different pitches.
        for (int row = 0; row < kDCFBlockSize; ++row)
            std::copy_n(base->GetPixelAddress(x, y + row), 4 * kDCFBlockSize, picture->GetPixelAddress(x, y + row));
    }
    return true;
}

} // namespace

CCGManager::~CCGManager() { ReleaseServices(); }

// Also run at the start of Init, so it must work on members that are already empty. The cache goes
// first, dropping its pictures while the decoder and the factories are still held.
void CCGManager::ReleaseServices()
{
    cache_.Reset();
    decoder_.Reset();
    surfaces_.Reset();
    archives_.Reset();
    debugLoader_.Clear();
}

bool CCGManager::Init()
{
    // Starting from nothing means that an Init that fails leaves no cache behind, and GetCG then
    // refuses requests instead of using half of the services.
    ReleaseServices();
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return false;
    if (decodecg::CDecodeCG* decoder = GetDecodeCGComponent())
        decoder_.Reset(static_cast<IDecodeCG2*>(decoder->QueryInterface(guids::DecodeCG2)));
    surfaces_.Reset(GetSurfaceFactory());
    archives_ = RefPtr<IQVKFactory>::Share(GetQVKFactoryComponent());
    auto* ini = static_cast<IKelp0Ini2*>(mainSystem->QueryInterface(guids::IKelp0Ini2));
    if (!decoder_ || !surfaces_ || !archives_ || !ini)
        return false;
    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(guids::IDebugMode));
    // A main system without the debug interface counts as debug mode off, not as a failure.
    debugMode_ = debugMode && debugMode->IsDebugMode();

    const std::string baseFolder = filesystem::GetBaseFolder();
    const char* codeName = ini->GetCodeName();
    // A code name "abc" gives "abcCG.qvk"; without a code name the archive is "CG.qvk".
    const std::string archiveName = common::RemoveExtension(codeName ? codeName : "") + "CG.qvk";
    const std::string archivePath = common::AddBackslashIfMissing(baseFolder) + archiveName;
    // An absent archive passes silently and one that does not open brings up a message. Neither
    // stops Init, as pictures may still come from the debug folder.
    if (filesystem::FileExists(archivePath) && !archives_->Open(qvkfactory::kCGArchive, archiveName.c_str()))
        ShowErrorMessage(platform::text::Sjis("CGQVKファイル【 %s 】の読み込みに失敗しました"), archivePath.c_str());

    cache_.Reset(new CCGCache(budget_));
    return debugLoader_.Init(debugMode_, baseFolder);
}

ISurface* CCGManager::GetCG(const char* name)
{
    if (!cache_ || !decoder_ || !name)
        return nullptr;
    if (ISurface* cached = cache_->Find(name))
        return cached;
    // Loose files are tried before the archive, so in debug mode a file in the folder replaces the
    // archive's picture of that name.
    auto picture = RefPtr<ISurface>::Adopt(debugLoader_.Load(name, decoder_.Get(), surfaces_.Get()));
    if (!picture)
        picture.Reset(LoadFromArchive(name));
    // Present only when rebuilding the picture loaded its own name.
    if (!picture || cache_->Contains(name))
        return nullptr;
    // The cache takes a reference of its own, and Release hands this one to the caller, so the
    // picture survives being dropped from the cache while in use.
    cache_->Add(name, picture.Get());
    return picture.Release();
}

ISurface* CCGManager::LoadFromArchive(const std::string& name)
{
    IQVKFile* archive = archives_ ? archives_->Get(qvkfactory::kCGArchive) : nullptr;
    if (!archive || !archive->Exist(name.c_str()))
        return nullptr;
    // Held to the end of the method: data points into this memory, and so does the inner picture
    // that DecodeDCF finds in it.
    auto entry = RefPtr<IMemory>::Adopt(archive->Load(name.c_str()));
    if (!entry)
        return nullptr;
    ISurface* picture = nullptr;
    const unsigned char* data = entry->GetData();
    const int size = entry->GetSize();
    // Four bytes are the length of the DCF tag; a shorter entry gives null.
    if (data && size >= 4) {
        if (IsDCF(data, std::size_t(size))) {
            // A base that leads back to a picture being rebuilt would load
            // itself without end.
            const std::string key = qvkfactory::NormalizeEntryName(name);
            // If A is based on B and B on A, the list holds A and B when A is asked for again.
            // That request gives null, so B fails for want of a base, and then A does.
            if (int(rebuilding_.size()) < kMaxDCFDepth &&
                std::find(rebuilding_.begin(), rebuilding_.end(), key) == rebuilding_.end()) {
                // The name must be listed during the decoding, which comes back here through
                // GetCG, and removed after it whether or not it succeeded; otherwise later
                // requests for the picture would be refused.
                rebuilding_.push_back(key);
                picture = DecodeDCF(data, std::size_t(size));
                rebuilding_.pop_back();
            }
        } else {
            picture = decoder_->Decode(data, size);
        }
    }
    return picture;
}

ISurface* CCGManager::DecodeDCF(const unsigned char* data, std::size_t size)
{
    auto decompressor = RefPtr<IDecompressor>::Adopt(CreateZlibDecompressor());
    DCFFile file;
    const bool parsed = ParseDCF(data, size, decompressor.Get(), file);
    decompressor.Reset();
    // Decode takes the size as an int, so a larger one is refused before the cast.
    if (!parsed || file.pictureSize > std::size_t(INT32_MAX))
        return nullptr;
    auto picture = RefPtr<ISurface>::Adopt(decoder_->Decode(file.picture, int(file.pictureSize)));
    if (!picture)
        return nullptr;
    // Going through GetCG lets the base come from any source, be a difference picture itself, and
    // stay cached for other pictures built on it.
    auto base = RefPtr<ISurface>::Adopt(GetCG(file.baseName.c_str()));
    // The blocks are copied into the newly decoded picture, never into the base, which the cache
    // may be sharing with other callers. Without a base the whole request fails; no partial
    // picture is returned.
    const bool merged = base && MergeBlocks(picture.Get(), base.Get(), file.blockFlags);
    base.Reset(); // before the picture
    return merged ? picture.Release() : nullptr;
}

// Tells whether the name is known, not whether it can be decoded: a difference picture whose base
// is absent exists, yet GetCG gives null for it.
bool CCGManager::Exist(const char* name)
{
    if (!name)
        return false;
    // A picture the cache holds was found once: no archive look-up is needed.
    if (cache_ && cache_->Contains(name))
        return true;
    if (archives_ && archives_->Get(qvkfactory::kCGArchive)->Exist(name))
        return true;
    return debugLoader_.Exist(name);
}

ISurface* CCGManager::LoadCGFile(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!decoder_ || !path || !filesystem::ReadFileToBuffer(path, bytes) || bytes.empty())
        return nullptr;
    return decoder_->Decode(bytes.data(), int(bytes.size()));
}

} // namespace cgmanager

namespace {

CComponentSlot<cgmanager::CCGManager, SlotRelease::Release> g_slot("CGManager");

using cgmanager::CCGManager;

// The picture's width, height, depth and whether it has pixels and alpha,
// into the variables after its name.
bool GetCGMetrics(CCGManager& manager, const CLibraryArgs& args)
{
    auto picture = RefPtr<ISurface>::Adopt(manager.GetCG(args.Text(0)));
    if (!picture)
        return false;
    // Copied out before the picture is released. When the picture cannot be loaded, the function
    // has already returned and the script's variables keep their values.
    const std::int32_t values[5] = {picture->GetWidth(), picture->GetHeight(), picture->GetBitsPerPixel(),
                                    picture->HasPixel() ? 1 : 0, picture->HasAlpha() ? 1 : 0};
    picture.Reset();
    // Argument 0 is the name, so values[0], the width, goes to argument 1 and the alpha flag to
    // argument 5. A null reference skips that value alone.
    for (int i = 0; i < 5; ++i)
        if (std::int32_t* out = args.IntRef(i + 1))
            *out = values[i];
    return true;
}

// Without the component every answer is 0.
constexpr LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &CCGManager::Exist, WithoutObject::AnswerZero>(0, "CGManagerExist"),
    {1, "GetCGMetrics", 6, ServeOnObject<g_slot, GetCGMetrics, WithoutObject::AnswerZero>},
};
constexpr ScriptLibrary kLibrary{"CGManager", kFunctions};

} // namespace

const ComponentDescriptor kCGManagerComponent{"CGManager", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                              &kLibrary};

cgmanager::CCGManager* GetCGManagerComponent() { return g_slot.Get(); }
