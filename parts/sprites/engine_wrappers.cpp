#include "parts/sprites/engine_wrappers.h"

#include "base/interfaces/graph.h"
#include "base/interfaces/surface.h"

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

int CRecordingSpriteEngine::CreateSprite(int width, int height)
{
    Sprite& s = sprites[nextNumber];
    s.width = width;
    s.height = height;
    return nextNumber++;
}

int CRecordingSpriteEngine::GetSpriteWidth(int number)
{
    const auto it = sprites.find(number);
    return it == sprites.end() ? 0 : it->second.width;
}

int CRecordingSpriteEngine::GetSpriteHeight(int number)
{
    const auto it = sprites.find(number);
    return it == sprites.end() ? 0 : it->second.height;
}

void CRecordingSpriteEngine::FillSprite(int number, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (auto it = sprites.find(number); it != sprites.end())
        it->second.fill = {x, y, w, h, r, g, b, a};
}

bool CRecordingSpriteEngine::SetSpriteCG(int number, const char* cgName)
{
    const auto cg = cgs.find(cgName ? cgName : "");
    const auto it = sprites.find(number);
    if (cg == cgs.end() || it == sprites.end())
        return false;
    it->second.cg = cg->first;
    it->second.width = cg->second.width;
    it->second.height = cg->second.height;
    return true;
}

void CRecordingSpriteEngine::SetSpritePos(int number, int x, int y)
{
    if (auto it = sprites.find(number); it != sprites.end()) {
        it->second.x = x;
        it->second.y = y;
    }
}

void CRecordingSpriteEngine::SetSpriteZ(int number, int z)
{
    if (auto it = sprites.find(number); it != sprites.end())
        it->second.z = z;
}

void CRecordingSpriteEngine::SetSpriteShow(int number, bool show)
{
    if (auto it = sprites.find(number); it != sprites.end())
        it->second.show = show;
}

void CRecordingSpriteEngine::SetSpriteAlpha(int number, int alpha)
{
    if (auto it = sprites.find(number); it != sprites.end())
        it->second.alpha = alpha;
}

bool CRecordingSpriteEngine::CaptureScreen(int number)
{
    if (!ExistsSprite(number))
        return false;
    ++captures;
    log.push_back("capture " + std::to_string(sprites[number].width) + "x" + std::to_string(sprites[number].height));
    return true;
}

bool CRecordingSpriteEngine::StretchCopy(int destination, int source)
{
    if (!ExistsSprite(destination) || !ExistsSprite(source))
        return false;
    log.push_back("copy " + std::to_string(sprites[source].width) + "x" + std::to_string(sprites[source].height) +
                  " to " + std::to_string(sprites[destination].width) + "x" +
                  std::to_string(sprites[destination].height));
    return true;
}

bool CRecordingSpriteEngine::SaveSpriteCG(int number, const char* fileName)
{
    if (!ExistsSprite(number) || !fileName || !*fileName)
        return false;
    log.push_back(std::string("save ") + fileName + " " + std::to_string(sprites[number].width) + "x" +
                  std::to_string(sprites[number].height));
    return true;
}

int CRecordingSpriteEngine::GetCGWidth(const char* cgName)
{
    const auto it = cgs.find(cgName ? cgName : "");
    return it == cgs.end() ? 0 : it->second.width;
}

int CRecordingSpriteEngine::GetCGHeight(const char* cgName)
{
    const auto it = cgs.find(cgName ? cgName : "");
    return it == cgs.end() ? 0 : it->second.height;
}

bool CRecordingSpriteEngine::ExistsCG(const char* cgName) { return cgs.count(cgName ? cgName : "") != 0; }

void CRecordingSpriteEngine::Reset() { *this = CRecordingSpriteEngine(); }

void CSurfaceFactory::Set(ISurfaceFactory* factory)
{
    Release();
    factory_ = factory;
}

void CSurfaceFactory::Release()
{
    if (factory_)
        factory_->Release();
    factory_ = nullptr;
}

ISurface* CSurfaceFactory::CreateSurface(int bpp, int width, int height)
{
    return factory_ ? factory_->CreateSurfaceWithAlpha(width, height, bpp) : nullptr;
}

ISurface* CSurfaceFactory::CreatePixelSurface(int bpp, int width, int height)
{
    return factory_ ? factory_->CreateSurface(width, height, bpp) : nullptr;
}

ISurface* CSurfaceFactory::CreateAlphaSurface(int width, int height)
{
    return factory_ ? factory_->CreateAlphaSurface(width, height) : nullptr;
}

void CGraph::Set(IGraph* graph)
{
    Release();
    graph_ = graph;
}

void CGraph::Release()
{
    if (graph_)
        graph_->Release();
    graph_ = nullptr;
}

} // namespace partsengine
