/*
 * Sets up the sprite engine in a temporary folder, with pictures made from a table instead of game
 * files. Opening points the base folder and the main system at that folder and creates the
 * components; starting encodes the table into an archive, then initialises the CG manager and the
 * sprite engine. CGs added before the start only fill the table, while later ones rewrite the
 * archive and have it reopened. Destruction undoes the steps in reverse and puts the earlier base
 * folder back.
 */
#include "tests/support/sprite_engine_fixture.h"

#include <algorithm>
#include <iterator>

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/surface.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk/qvk_file.h"
#include "data/qvk_factory.h"
#include "platform/fs/native_path.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/qvkpack/qvk_writer.h"

namespace testsupport {
namespace {

// Listed in creation order; the destructor walks the same table backwards, so a component is
// released before those created ahead of it.
constexpr const ComponentDescriptor* kComponents[] = {
    &kSurfaceFactoryComponent,    &kGraphComponent,     &kQVKFactoryComponent,          &kDecodeCGComponent,
    &kDrawPluginManagerComponent, &kCGManagerComponent, &kChipmunkSpriteEngineComponent};

std::vector<unsigned char> EncodeCG(const SpriteEngineFixture::CG& cg)
{
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    // An alpha map is enough to get a surface with alpha, even when alpha itself is below 0.
    ISurface* surface = cg.alpha >= 0 || !cg.alphaMap.empty() ? factory->CreateSurfaceWithAlpha(cg.width, cg.height, 32)
                                      : factory->CreateSurface(cg.width, cg.height, 32);
    if (!surface)
        return {};
    for (int y = 0; y < cg.height; ++y)
        for (int x = 0; x < cg.width; ++x) {
            unsigned char* p = surface->GetPixelAddress(x, y);
            // Bytes go blue, green, red, alpha. The unfilled pixel at x 3, y 2 gets 3, 2, 128; the
            // casts make the pattern repeat after 256 pixels in either direction.
            p[0] = cg.filled ? cg.b : static_cast<unsigned char>(x);
            p[1] = cg.filled ? cg.g : static_cast<unsigned char>(y);
            p[2] = cg.filled ? cg.r : 128;
            // Index of the pixel in the row-after-row map: in a picture 16 wide, x 3, y 2 is 2 *
            // 16 + 3 = 35. Pixels past the end of a short or empty map take the single alpha, or 0
            // when that is negative.
            const std::size_t at = std::size_t(y) * std::size_t(cg.width) + std::size_t(x);
            p[3] = at < cg.alphaMap.size() ? cg.alphaMap[at] : static_cast<unsigned char>(cg.alpha >= 0 ? cg.alpha : 0);
        }
    std::vector<unsigned char> bytes = cgconv::EncodeQNT(*surface);
    surface->Release();
    return bytes;
}

} // namespace

struct SpriteEngineFixture::State {
    TempFolder folder;
    // Read while the state is being made, before Open changes the base folder, so that the
    // destructor can restore it.
    std::string previousBase = filesystem::GetBaseFolder();
    // Null when the main system is the test's.
    std::unique_ptr<FakeMainSystem> own;
    FakeMainSystem* services = nullptr;
    std::vector<CG> cgs;
    bool started = false;
};

SpriteEngineFixture::SpriteEngineFixture() : state_(std::make_unique<State>())
{
    state_->own = std::make_unique<FakeMainSystem>(FakeMainSystem::EngineServices());
    state_->own->codeName = "game.dat";
    // The registry has to hold the main system before Open creates the components.
    CreateMainSystemRegistry();
    RegisterMainSystemObject(state_->own.get());
    Open(*state_->own);
}

SpriteEngineFixture::SpriteEngineFixture(FakeMainSystem& mainSystem) : state_(std::make_unique<State>())
{
    // This main system belongs to the caller, so own stays null and the destructor leaves the
    // registry alone.
    for (const GUID& id : FakeMainSystem::EngineServices())
        mainSystem.Answer(id);
    Open(mainSystem);
}

void SpriteEngineFixture::Open(FakeMainSystem& mainSystem)
{
    state_->services = &mainSystem;
    const std::string folder = platform::fs::FromNativePath(state_->folder.Join(""));
    filesystem::SetBaseFolder(folder);
    mainSystem.folder = folder;
    for (const ComponentDescriptor* c : kComponents)
        c->create(ComponentContext{});
}

SpriteEngineFixture::SpriteEngineFixture(const std::vector<CG>& cgs) : SpriteEngineFixture()
{
    for (const CG& cg : cgs)
        AddCG(cg);
    // The result is dropped here. Calling Start again tells whether it worked: it returns true at
    // once if so, and otherwise tries anew.
    Start();
}

SpriteEngineFixture::~SpriteEngineFixture()
{
    // The components go while the main system and the folder still exist; both are held by state_,
    // which is destroyed after this body.
    for (auto it = std::rbegin(kComponents); it != std::rend(kComponents); ++it)
        (*it)->release();
    if (state_->own)
        ReleaseMainSystemRegistry();
    filesystem::SetBaseFolder(state_->previousBase);
}

SpriteEngineFixture& SpriteEngineFixture::AddCG(const CG& cg)
{
    // Compares every field, so a CG of the same name with another size, colour or alpha counts as
    // a change.
    const auto same = [&](const CG& held) {
        return held.name == cg.name && held.width == cg.width && held.height == cg.height && held.filled == cg.filled &&
            held.r == cg.r && held.g == cg.g && held.b == cg.b && held.alpha == cg.alpha && held.alphaMap == cg.alphaMap;
    };
    // A CG already there as it is asks for no new archive.
    if (std::any_of(state_->cgs.begin(), state_->cgs.end(), same))
        return *this;
    // Names stay unique in the table: the new CG takes the place of the old one and moves to the
    // end.
    std::erase_if(state_->cgs, [&](const CG& held) { return held.name == cg.name; });
    state_->cgs.push_back(cg);
    // The archive factory reads a name once: the rewritten file is read again by its path.
    if (state_->started && WriteArchive())
        GetQVKFactoryComponent()->GetFile(qvkfactory::kCGArchive)->Open(ArchivePath()) &&
            GetCGManagerComponent()->Init();
    return *this;
}

bool SpriteEngineFixture::WriteArchive()
{
    qvkpack::CArchiveWriter writer;
    writer.SetRebuilt(true);
    // The whole table is encoded again at each write, as the archive is built in one piece.
    for (const CG& cg : state_->cgs)
        writer.AddBytes(cg.name, EncodeCG(cg));
    std::vector<unsigned char> image;
    std::string error;
    // A failed build leaves the archive file already in the folder as it was.
    if (!writer.Build(image, error))
        return false;
    state_->folder.Write(ArchiveName(), image);
    return true;
}

std::string SpriteEngineFixture::ArchiveName() const
{
    // The code name "game.dat" gives "gameCG.qvk".
    return common::RemoveExtension(state_->services->codeName) + "CG.qvk";
}

std::string SpriteEngineFixture::ArchivePath() const
{
    return common::AddBackslashIfMissing(filesystem::GetBaseFolder()) + ArchiveName();
}

bool SpriteEngineFixture::Start()
{
    if (state_->started)
        return true;
    // The order matters: the CG manager needs the archive on disk, and the sprite engine comes up
    // only after the manager. A failure stops the chain and leaves started false.
    state_->started = WriteArchive() && GetCGManagerComponent()->Init() && InitChipmunkSpriteEngine();
    return state_->started;
}

chipmunk::CSactEngine& SpriteEngineFixture::Engine() { return *GetChipmunkSpriteEngineComponent(); }

chipmunk::CSprite* SpriteEngineFixture::Sprite(int number)
{
    return Engine().GetModel().GetCurrentScene().sprites.Find(number);
}

std::string SpriteEngineFixture::UserDataFolder() const { return state_->services->folder; }

std::string SpriteEngineFixture::GamePath(const std::string& name) const
{
    return platform::fs::FromNativePath(state_->folder.Join(name));
}

void SpriteEngineFixture::WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    state_->folder.Write(name, bytes);
}

} // namespace testsupport
