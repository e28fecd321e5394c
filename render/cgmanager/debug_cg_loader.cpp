/*
 * Finds loose picture files under the "CG" folder in debug mode and decodes them on request. Init
 * walks the folder tree once and fills files_, which maps a lower-case name without extension to a
 * path. Exist and Load consult only that map, so a file added later is unknown until Init runs
 * again. Load also looks for a companion file in an "SP" folder beside the picture and takes the
 * alpha from it.
 */
#include "render/cgmanager/debug_cg_loader.h"

#include <cstring>
#include <vector>

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/surface.h"
#include "platform/text/sjis.h"

namespace cgmanager {
namespace {

// Folder links may loop; a picture tree is never this deep.
constexpr int kMaxFolderDepth = 32;

ISurface* DecodeFile(const std::string& path, IDecodeCG* decoder)
{
    std::vector<unsigned char> bytes;
    if (!filesystem::ReadFileToBuffer(path, bytes) || bytes.empty())
        return nullptr;
    return decoder->Decode(bytes.data(), int(bytes.size()));
}

// "EV01.BMP" and "ev01.png" both become "ev01", so files that differ only in letter case or
// extension compete for one entry.
std::string KeyOf(const std::string& name) { return common::ToLowerASCII(common::RemoveExtension(name)); }

// A new surface with alpha: colour from the picture, alpha from the companion.
ISurface* MergeAlpha(ISurface* picture, ISurface* companion, ISurfaceFactory* factory)
{
    if (!factory || picture->GetBitsPerPixel() != 32 || companion->GetBitsPerPixel() != 32 || !picture->HasPixel() ||
        !companion->HasAlpha() || picture->GetWidth() != companion->GetWidth() ||
        picture->GetHeight() != companion->GetHeight())
        return nullptr;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    ISurface* merged = factory->CreateSurfaceWithAlpha(width, height, 32);
    if (!merged)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        unsigned char* out = merged->GetPixelAddress(0, y);
        const unsigned char* colour = picture->GetPixelAddress(0, y);
        const unsigned char* alpha = companion->GetPixelAddress(0, y);
        for (int x = 0; x < width; ++x) {
            // Of each 4-byte pixel the first three bytes are colour and the last is alpha: for x =
            // 2, bytes 8 to 10 come from the picture and byte 11 from the companion.
            std::memcpy(out + 4 * x, colour + 4 * x, 3);
            out[4 * x + 3] = alpha[4 * x + 3];
        }
    }
    return merged;
}

} // namespace

bool CDebugCGLoader::Init(bool enabled, const std::string& baseFolder)
{
    // Cleared even when the loader is being disabled, so nothing from an earlier scan remains.
    files_.clear();
    enabled_ = enabled;
    if (enabled_)
        ScanFolder(common::AddBackslashIfMissing(baseFolder) + "CG", 0);
    return true;
}

void CDebugCGLoader::ScanFolder(const std::string& folder, int depth)
{
    // The "CG" folder itself is depth 0, so folders down to depth 32 are read and deeper ones are
    // passed over without a message.
    if (depth > kMaxFolderDepth)
        return;
    const std::string prefix = common::AddBackslashIfMissing(folder);
    std::vector<std::string> names;
    filesystem::ListFiles(folder, names);
    // Files are added before the subfolders are entered. As the first file of a name wins, one
    // directly in "CG" beats its namesake further down.
    for (const std::string& name : names)
        AddFile(prefix + name);
    names.clear();
    filesystem::ListSubfolders(folder, names);
    for (const std::string& name : names)
        ScanFolder(prefix + name, depth + 1);
}

void CDebugCGLoader::AddFile(const std::string& path)
{
    const std::string lower = common::ToLowerASCII(path);
    // Companion files are not pictures of their own and would clash with the pictures they belong
    // to. The path is already lower case, so "SP" matches too.
    if (common::GetFileNamePart(common::GetFolderPartWithoutBackslash(lower)) == "sp")
        return;
    const std::string key = KeyOf(common::GetFileNamePart(lower));
    // emplace leaves an existing entry as it is, so a duplicate is only reported and the earlier
    // path stays.
    if (!files_.emplace(key, lower).second)
        DebugPrint(platform::text::Sjis("デバッグＣＧフォルダ内で重複が発生しています【%s】\n"), key.c_str());
}

bool CDebugCGLoader::Exist(const std::string& name) const { return enabled_ && files_.count(KeyOf(name)) != 0; }

ISurface* CDebugCGLoader::Load(const std::string& name, IDecodeCG* decoder, ISurfaceFactory* factory) const
{
    if (!enabled_ || !decoder)
        return nullptr;
    const auto it = files_.find(KeyOf(name));
    if (it == files_.end())
        return nullptr;
    auto picture = RefPtr<ISurface>::Adopt(DecodeFile(it->second, decoder));
    if (!picture)
        return nullptr;
    // Asking for "EV01" when it was found in a folder "cg\" gives "cg\SP\ev01.bmp".
    const std::string companionPath = common::GetFolderPart(it->second) + "SP\\" + common::ToLowerASCII(name) + ".bmp";
    if (!filesystem::FileExists(companionPath))
        return picture.Release();
    auto companion = RefPtr<ISurface>::Adopt(DecodeFile(companionPath, decoder));
    // A companion that exists but cannot be decoded, or does not match in size or depth, makes the
    // whole load fail instead of giving the picture without its alpha. GetCG then turns to the
    // archive.
    ISurface* merged = companion ? MergeAlpha(picture.Get(), companion.Get(), factory) : nullptr;
    companion.Reset(); // before the picture
    return merged;
}

} // namespace cgmanager
