#include "parts/sprites/engine_wrappers.h"

#include "base/common/string_wrapper.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/surface.h"
#include "base/mainsystem/main_system_registry.h"
#include "render/cg_manager.h"
#include "render/sact_engine.h"

namespace partsengine {

namespace {

chipmunk::CSactEngine* SpriteEngine() { return GetChipmunkSpriteEngineComponent(); }

// The current scene's sprite n, never made here.
chipmunk::CSprite* FindSprite(int number)
{
    chipmunk::CSactEngine* engine = SpriteEngine();
    return engine ? engine->GetModel().GetCurrentScene().sprites.Find(number) : nullptr;
}

ISurface* LoadCG(const std::string& cgName)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    return manager ? manager->GetCG(cgName.c_str()) : nullptr;
}

} // namespace

bool CSpriteEngineWrapper::SetSpriteCG(int number, const std::string& cgName)
{
    common::CStringWrapper name(cgName.c_str());
    return ChipmunkSetSpriteCG(&name, number);
}

bool CSpriteEngineWrapper::SetSpriteCGRect(int number, const std::string& cgName, int x, int y, int width, int height)
{
    common::CStringWrapper name(cgName.c_str());
    return ChipmunkSetSpriteCGRect(&name, number, x, y, width, height);
}

bool CSpriteEngineWrapper::SetSpriteCGFromFile(int number, const std::string& path)
{
    common::CStringWrapper name(path.c_str());
    return ChipmunkSetSpriteCGFromFile(&name, number);
}

bool CSpriteEngineWrapper::SetSpriteText(int number, const std::string& text)
{
    common::CStringWrapper string(text.c_str());
    return ChipmunkSetSpriteText(&string, number);
}

bool CSpriteEngineWrapper::SaveSpriteCG(int number, const std::string& fileName)
{
    common::CStringWrapper name(fileName.c_str());
    return ChipmunkSaveSpriteCG(&name, number);
}

bool CSpriteEngineWrapper::DeleteSprite(int number) { return FindSprite(number) && ChipmunkDeleteSprite(number); }

ISurface* CSpriteEngineWrapper::GetSpriteSurface(int number)
{
    const chipmunk::CSprite* sprite = FindSprite(number);
    return sprite ? sprite->GetSurface() : nullptr;
}

bool CSpriteEngineWrapper::SetSpriteSurface(int number, ISurface* surface)
{
    chipmunk::CSprite* sprite = GetSprite(number);
    if (!sprite)
        return false;
    sprite->SetSurface(surface);
    return true;
}

int CSpriteEngineWrapper::GetTextSize(const std::string& text)
{
    common::CStringWrapper string(text.c_str());
    // A character the font pack lacks answers false with the width of the blank cell it is drawn as.
    int width = 0;
    ChipmunkGetTextSize(&string, &width);
    return width;
}

int CSpriteEngineWrapper::GetCGWidth(const std::string& cgName)
{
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
    chipmunk::CSactEngine* engine = SpriteEngine();
    return engine ? engine->GetModel().GetSprite(number) : nullptr;
}

ISurface* CSpriteEngineWrapper::GetUniqueSurface(int number)
{
    chipmunk::CSactEngine* engine = SpriteEngine();
    return engine ? engine->GetModel().GetUniqueSurface(number) : nullptr;
}

int CSpriteEngineWrapper::GetFreeNumber()
{
    chipmunk::CSactEngine* engine = SpriteEngine();
    return engine ? engine->GetModel().GetCurrentScene().sprites.GetFreeNumber() : 0;
}

bool CSpriteEngineWrapper::CreateFilledSprite(int number, int width, int height, int r, int g, int b, int a)
{
    return ChipmunkCreateFilledSprite(number, width, height, r, g, b, a);
}

bool CSpriteEngineWrapper::CreateSpriteSurface(int number, int width, int height)
{
    return ChipmunkCreateSpriteSurface(number, width, height);
}

bool CSpriteEngineWrapper::SetSpriteDash(int number, int width, int height)
{
    return ChipmunkSetSpriteDash(width, height, number);
}

chipmunk::CTextSpriteProperty* CSpriteEngineWrapper::GetTextProperty()
{
    chipmunk::CSactEngine* engine = SpriteEngine();
    return engine ? &engine->GetText().GetProperty() : nullptr;
}

bool CSpriteEngineWrapper::MeasureText(const chipmunk::CTextSpriteProperty& property, std::string_view text,
                                       int& width)
{
    chipmunk::CSactEngine* engine = SpriteEngine();
    return engine && engine->GetText().GetManager().GetCreater().MeasureText(property, text, width);
}

bool CSpriteEngineWrapper::ExistsCG(const std::string& cgName)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    return SpriteEngine() && manager && manager->Exist(cgName.c_str());
}

void CSpriteEngineWrapper::SetScreenOffset(int x, int y)
{
    if (chipmunk::CSactEngine* engine = SpriteEngine())
        engine->GetModel().SetScreenOffset(x, y);
}

void CSpriteEngineWrapper::ClearSprites()
{
    if (chipmunk::CSactEngine* engine = SpriteEngine())
        engine->GetModel().GetCurrentScene().sprites.Clear();
}

bool CSpriteEngineWrapper::CaptureScreen(int number) { return ChipmunkCaptureScreen(number); }

void CSurfaceFactory::Set(ISurfaceFactory* factory) { factory_ = RefPtr<ISurfaceFactory>::Share(factory); }

// The factory takes width, height and depth in that order.
ISurface* CSurfaceFactory::CreateSurface(int bitsPerPixel, int width, int height)
{
    return factory_ ? factory_->CreateSurfaceWithAlpha(width, height, bitsPerPixel) : nullptr;
}

ISurface* CSurfaceFactory::CreatePixelSurface(int bitsPerPixel, int width, int height)
{
    return factory_ ? factory_->CreateSurface(width, height, bitsPerPixel) : nullptr;
}

ISurface* CSurfaceFactory::CreateAlphaSurface(int width, int height)
{
    return factory_ ? factory_->CreateAlphaSurface(width, height) : nullptr;
}

void CGraph::Set(IGraph* graph) { graph_ = RefPtr<IGraph>::Share(graph); }

void CGraph::GraphFlipLeftRightCopy(ISurface* target, ISurface* source, int width, int height)
{
    if (!graph_)
        return;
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
    auto* paths = mainSystem ? static_cast<IKelpxPath*>(mainSystem->QueryInterface(guids::IKelpxPath)) : nullptr;
    const char* folder = paths ? paths->GetUserDataFolder() : nullptr;
    return folder ? folder : "";
}

} // namespace partsengine
