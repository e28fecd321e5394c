/*
 * Passes the parts engine's sprite, picture, surface, mirroring and folder requests on to engine
 * components, turning a missing component into false, null, 0, an empty string or no action. The
 * sprite wrapper keeps no state: it looks the engine up on every call, and asks the CG manager
 * directly for a picture's size or existence. The surface factory and graph holders instead keep a
 * counted reference, so Set must run before their other calls do anything. The two folder readers
 * query the main system each time and return their own copy of the text.
 */
#include "parts/sprites/engine_wrappers.h"

#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/surface.h"
#include "base/mainsystem/main_system_registry.h"
#include "render/cg_manager.h"
#include "render/sprite_engine_interface.h"
#include "render/sprites/sprite.h"

namespace partsengine {

namespace {

// Looked up per call and not cached, so a wrapper made before the engine exists starts working as
// soon as the engine can be found.
chipmunk::ISpriteEngine* SpriteEngine() { return chipmunk::FindSpriteEngine(); }

// The surface comes with a reference that the caller must take over; both callers below do so with
// Adopt.
ISurface* LoadCG(const std::string& cgName)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    return manager ? manager->GetCG(cgName.c_str()) : nullptr;
}

} // namespace

bool CSpriteEngineWrapper::SetSpriteCG(int number, const std::string& cgName)
{
    // The pointer is tested before the call in the same expression, so a missing engine gives
    // false. The other forwarding methods follow this pattern.
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->SetSpriteCG(number, cgName.c_str());
}

bool CSpriteEngineWrapper::SetSpriteCGRect(int number, const std::string& cgName, int x, int y, int width, int height)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->SetSpriteCGRect(number, cgName.c_str(), x, y, width, height);
}

bool CSpriteEngineWrapper::SetSpriteCGFromFile(int number, const std::string& path)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->SetSpriteCGFromFile(number, path.c_str());
}

bool CSpriteEngineWrapper::SetSpriteText(int number, const std::string& text)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->SetSpriteText(number, text.c_str());
}

bool CSpriteEngineWrapper::SaveSpriteCG(int number, const std::string& fileName)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->SaveSpriteCG(number, fileName.c_str());
}

bool CSpriteEngineWrapper::DeleteSprite(int number)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    // FindSprite only looks, so an unknown number stops here and RemoveSprite is not reached.
    return engine && engine->FindSprite(number) && engine->RemoveSprite(number);
}

ISurface* CSpriteEngineWrapper::GetSpriteSurface(int number)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    // FindSprite rather than GetSprite: asking for the picture of an absent number must not make a
    // sprite.
    const chipmunk::CSprite* sprite = engine ? engine->FindSprite(number) : nullptr;
    return sprite ? sprite->GetSurface() : nullptr;
}

bool CSpriteEngineWrapper::SetSpriteSurface(int number, ISurface* surface)
{
    // Goes through GetSprite, so an absent number gets a sprite made for it before the surface is
    // set.
    chipmunk::CSprite* sprite = GetSprite(number);
    if (!sprite)
        return false;
    sprite->SetSurface(surface);
    return true;
}

int CSpriteEngineWrapper::GetTextSize(const std::string& text)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    // A character the font pack lacks answers false with the width of the blank cell it is drawn as.
    int width = 0;
    // The answer of MeasureText is dropped on purpose: a false still comes with a usable width.
    // Without an engine the width stays 0.
    if (engine)
        engine->MeasureText(engine->GetTextProperty(), text.c_str(), width);
    return width;
}

int CSpriteEngineWrapper::GetCGWidth(const std::string& cgName)
{
    // Adopt takes over the reference from LoadCG without adding one, so the picture is let go on
    // return. Share here would leak one reference per call.
    const auto cg = RefPtr<ISurface>::Adopt(LoadCG(cgName));
    return cg ? cg->GetWidth() : 0;
}

int CSpriteEngineWrapper::GetCGHeight(const std::string& cgName)
{
    const auto cg = RefPtr<ISurface>::Adopt(LoadCG(cgName));
    return cg ? cg->GetHeight() : 0;
}

chipmunk::CSprite* CSpriteEngineWrapper::GetSprite(int number)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    // Unlike FindSprite this makes the sprite when absent, so a caller that only wants to test for
    // one should not come here.
    return engine ? engine->GetSprite(number) : nullptr;
}

ISurface* CSpriteEngineWrapper::GetUniqueSurface(int number)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine ? engine->GetUniqueSurface(number) : nullptr;
}

int CSpriteEngineWrapper::GetFreeNumber()
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    // The 0 given without an engine looks like any other number, so it does not prove that sprite
    // 0 is free.
    return engine ? engine->GetFreeNumber() : 0;
}

bool CSpriteEngineWrapper::CreateFilledSprite(int number, int width, int height, int r, int g, int b, int a)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->CreateFilledSprite(number, width, height, r, g, b, a);
}

bool CSpriteEngineWrapper::CreateSpriteSurface(int number, int width, int height)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->CreateSpriteSurface(number, width, height);
}

bool CSpriteEngineWrapper::SetSpriteDash(int number, int width, int height)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->SetSpriteDash(number, width, height);
}

chipmunk::CTextSpriteProperty* CSpriteEngineWrapper::GetTextProperty()
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    // The address of the engine's own property, not a copy: writing through it changes what
    // GetTextSize measures next. It must not be kept beyond the engine's life.
    return engine ? &engine->GetTextProperty() : nullptr;
}

bool CSpriteEngineWrapper::MeasureText(const chipmunk::CTextSpriteProperty& property, std::string_view text, int& width)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->MeasureText(property, text, width);
}

bool CSpriteEngineWrapper::ExistsCG(const std::string& cgName)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    // The sprite engine is required although the manager alone answers, so a CG counts as present
    // only when there is also an engine to show it.
    return SpriteEngine() && manager && manager->Exist(cgName.c_str());
}

void CSpriteEngineWrapper::SetScreenOffset(int x, int y)
{
    if (chipmunk::ISpriteEngine* engine = SpriteEngine())
        engine->SetScreenOffset(x, y);
}

void CSpriteEngineWrapper::ClearSprites()
{
    if (chipmunk::ISpriteEngine* engine = SpriteEngine())
        engine->ClearSprites();
}

bool CSpriteEngineWrapper::CaptureScreen(int number)
{
    chipmunk::ISpriteEngine* engine = SpriteEngine();
    return engine && engine->CaptureScreenToSprite(number);
}

// Share adds a reference of the holder's own, so the caller keeps the one it has. Setting null
// empties the holder, and the Create methods then answer null.
void CSurfaceFactory::Set(ISurfaceFactory* factory) { factory_ = RefPtr<ISurfaceFactory>::Share(factory); }

// The factory takes width, height and depth in that order.
ISurface* CSurfaceFactory::CreateSurface(int bitsPerPixel, int width, int height)
{
    // The arguments change places: CreateSurface(32, 640, 480) asks the factory for (640, 480,
    // 32). All are int, so the compiler would not notice a mix-up.
    return factory_ ? factory_->CreateSurfaceWithAlpha(width, height, bitsPerPixel) : nullptr;
}

ISurface* CSurfaceFactory::CreatePixelSurface(int bitsPerPixel, int width, int height)
{
    // The names are shifted: the factory's CreateSurface is the one without alpha, while this
    // class's CreateSurface maps to CreateSurfaceWithAlpha.
    return factory_ ? factory_->CreateSurface(width, height, bitsPerPixel) : nullptr;
}

ISurface* CSurfaceFactory::CreateAlphaSurface(int width, int height)
{
    return factory_ ? factory_->CreateAlphaSurface(width, height) : nullptr;
}

ISurface* CSurfaceFactory::CreatePixelSurfaceForOverwrite(int bitsPerPixel, int width, int height)
{
    return factory_ ? factory_->CreateForOverwrite(width, height, bitsPerPixel, false) : nullptr;
}

void CGraph::Set(IGraph* graph) { graph_ = RefPtr<IGraph>::Share(graph); }

void CGraph::GraphFlipLeftRightCopy(ISurface* target, ISurface* source, int width, int height)
{
    if (!graph_)
        return;
    // Colour and alpha are mirrored by separate calls with the same rectangle. With the first
    // alone, the target would show mirrored colour under its old alpha.
    graph_->CopyColorMirrorX(target, 0, 0, source, 0, 0, width, height);
    graph_->CopyAlphaMirrorX(target, 0, 0, source, 0, 0, width, height);
}

void CGraph::GraphFlipUpDownCopy(ISurface* target, ISurface* source, int width, int height)
{
    if (!graph_)
        return;
    graph_->CopyColorMirrorY(target, 0, 0, source, 0, 0, width, height);
    graph_->CopyAlphaMirrorY(target, 0, 0, source, 0, 0, width, height);
}

std::string CKelpxPath::GetUserDataFolder() const
{
    IMainSystem* mainSystem = GetMainSystemObject();
    // The result is cast without a check, so the id asked for and the type cast to must name the
    // same interface.
    auto* paths = mainSystem ? static_cast<IKelpxPath*>(mainSystem->QueryInterface(guids::IKelpxPath)) : nullptr;
    const char* folder = paths ? paths->GetUserDataFolder() : nullptr;
    // A std::string must not be built from a null pointer, so a null folder becomes an empty
    // string.
    return folder ? folder : "";
}

std::string CKelp0Ini::GetSaveFolder() const
{
    IMainSystem* system = GetMainSystemObject();
    // Asks for the second settings interface by its own id; id and cast have to change together.
    auto* ini = system ? static_cast<IKelp0Ini2*>(system->QueryInterface(guids::IKelp0Ini2)) : nullptr;
    const char* folder = ini ? ini->GetSaveFolder() : nullptr;
    return folder ? folder : "";
}

} // namespace partsengine
