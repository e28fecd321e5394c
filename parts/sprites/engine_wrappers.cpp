#include "parts/sprites/engine_wrappers.h"

#include <algorithm>
#include <functional>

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
IPartsSpriteEngine* g_engine = nullptr;
} // namespace

CRecordingSpriteEngine& GetRecordingSpriteEngine()
{
    static CRecordingSpriteEngine engine;
    return engine;
}

IPartsSpriteEngine* GetPartsSpriteEngine() { return g_engine ? g_engine : &GetRecordingSpriteEngine(); }

void SetPartsSpriteEngine(IPartsSpriteEngine* engine) { g_engine = engine; }

bool CNumberedSprite::CreateSurface(int width, int height)
{
    Release();
    const int number = GetPartsSpriteEngine()->CreateSprite(width, height);
    number_ = number > 0 ? number : 0;
    return number_ > 0;
}

void CNumberedSprite::FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a)
{
    if (number_ > 0)
        GetPartsSpriteEngine()->FillSprite(number_, x, y, width, height, r, g, b, a);
}

void CNumberedSprite::Release()
{
    IPartsSpriteEngine* engine = GetPartsSpriteEngine();
    if (number_ > 0 && engine->ExistsSprite(number_))
        engine->DeleteSprite(number_);
    number_ = 0;
}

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
    int width = 0;
    return ChipmunkGetTextSize(&string, &width) ? width : 0;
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

int CRecordingSpriteEngine::CreateSprite(int width, int height)
{
    if (sprites_.empty())
        sprites_.emplace_back(); // no sprite 0
    int number = 0;
    if (!freeNumbers_.empty()) {
        std::pop_heap(freeNumbers_.begin(), freeNumbers_.end(), std::greater<>());
        number = freeNumbers_.back();
        freeNumbers_.pop_back();
    } else {
        number = end_++;
        if (std::size_t(number) == sprites_.size())
            sprites_.emplace_back();
        else
            sprites_[std::size_t(number)].Renew();
    }
    Sprite& s = sprites_[std::size_t(number)];
    s.width = width;
    s.height = height;
    s.exists = true;
    ++count_;
    return number;
}

void CRecordingSpriteEngine::DeleteSprite(int number)
{
    if (Sprite* s = Find(number)) {
        *s = Sprite();
        --count_;
        freeNumbers_.push_back(number);
        std::push_heap(freeNumbers_.begin(), freeNumbers_.end(), std::greater<>());
    }
}

void CRecordingSpriteEngine::ClearSprites()
{
    // Every sprite is gone, so numbering starts again; the slots stay for
    // the numbers handed out next.
    end_ = 1;
    freeNumbers_.clear();
    count_ = 0;
}

int CRecordingSpriteEngine::GetSpriteWidth(int number)
{
    const Sprite* s = Find(number);
    return s ? s->width : 0;
}

int CRecordingSpriteEngine::GetSpriteHeight(int number)
{
    const Sprite* s = Find(number);
    return s ? s->height : 0;
}

void CRecordingSpriteEngine::FillSprite(int number, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (Sprite* s = Find(number))
        s->fill = {x, y, w, h, r, g, b, a};
}

bool CRecordingSpriteEngine::SetSpriteCG(int number, const char* cgName)
{
    const CGTable::Entry* cg = cgs.Find(cgName);
    Sprite* s = Find(number);
    if (!cg || !s)
        return false;
    s->cg = cg->first;
    s->width = cg->second.width;
    s->height = cg->second.height;
    return true;
}

void CRecordingSpriteEngine::SetSpritePos(int number, int x, int y)
{
    if (Sprite* s = Find(number))
        s->x = x, s->y = y;
}

void CRecordingSpriteEngine::SetSpriteZ(int number, int z)
{
    if (Sprite* s = Find(number))
        s->z = z;
}

void CRecordingSpriteEngine::SetSpriteShow(int number, bool show)
{
    if (Sprite* s = Find(number))
        s->show = show;
}

void CRecordingSpriteEngine::SetSpriteAlpha(int number, int alpha)
{
    if (Sprite* s = Find(number))
        s->alpha = alpha;
}

bool CRecordingSpriteEngine::CaptureScreen(int number)
{
    const Sprite* s = Find(number);
    if (!s)
        return false;
    ++captures;
    log.push_back("capture " + std::to_string(s->width) + "x" + std::to_string(s->height));
    return true;
}

bool CRecordingSpriteEngine::StretchCopy(int destination, int source)
{
    const Sprite* d = Find(destination);
    const Sprite* s = Find(source);
    if (!d || !s)
        return false;
    log.push_back("copy " + std::to_string(s->width) + "x" + std::to_string(s->height) + " to " +
                  std::to_string(d->width) + "x" + std::to_string(d->height));
    return true;
}

bool CRecordingSpriteEngine::SaveSpriteCG(int number, const char* fileName)
{
    const Sprite* s = Find(number);
    if (!s || !fileName || !*fileName)
        return false;
    log.push_back(std::string("save ") + fileName + " " + std::to_string(s->width) + "x" + std::to_string(s->height));
    return true;
}

int CRecordingSpriteEngine::GetCGWidth(const char* cgName)
{
    const CGTable::Entry* cg = cgs.Find(cgName);
    return cg ? cg->second.width : 0;
}

int CRecordingSpriteEngine::GetCGHeight(const char* cgName)
{
    const CGTable::Entry* cg = cgs.Find(cgName);
    return cg ? cg->second.height : 0;
}

bool CRecordingSpriteEngine::ExistsCG(const char* cgName) { return cgs.Find(cgName) != nullptr; }

const CRecordingSpriteEngine::CGTable::Entry* CRecordingSpriteEngine::CGTable::Look(const char* name)
{
    const auto it = map_.find(std::string_view(name ? name : ""));
    if (it == map_.end())
        return nullptr;
    last_ = &*it;
    return last_;
}

void CRecordingSpriteEngine::Reset() { *this = CRecordingSpriteEngine(); }

} // namespace partsengine
