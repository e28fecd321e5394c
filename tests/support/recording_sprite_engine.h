#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/interfaces/parts_sprite_engine.h"

namespace partsengine {

// Stands for the sprite engine until it is built: keeps every sprite and
// setting it is given, and the CGs it is told about.
class CRecordingSpriteEngine final : public IPartsSpriteEngine {
public:
    struct Sprite {
        int width = 0;
        int height = 0;
        std::string cg;
        int x = 0;
        int y = 0;
        int z = 0;
        bool show = true;
        int alpha = 255;
        std::vector<int> fill; // the last fill: x, y, w, h, r, g, b, a
        bool exists = false;
        // Back to a new sprite's values, keeping the room of the texts:
        // numbers are handed out again after every clear.
        void Renew()
        {
            width = height = 0;
            cg.clear();
            x = y = z = 0;
            show = true;
            alpha = 255;
            fill.clear();
            exists = false;
        }
    };
    struct CG {
        int width = 0;
        int height = 0;
    };
    // The CGs the engine knows, by name. A sprite asks about its CG several
    // times in a row, so the last entry found is tried first; entries are
    // only ever added.
    class CGTable {
    public:
        CGTable() = default;
        CGTable(const CGTable& other) : map_(other.map_) {}
        CGTable& operator=(const CGTable& other)
        {
            map_ = other.map_;
            last_ = nullptr;
            return *this;
        }
        using Entry = std::pair<const std::string, CG>;
        CG& operator[](const std::string& name) { return map_[name]; }
        // The entry of that name, or null.
        const Entry* Find(const char* name)
        {
            if (last_ && name && last_->first == name)
                return last_;
            return Look(name);
        }

    private:
        const Entry* Look(const char* name);

        std::map<std::string, CG, std::less<>> map_;
        const Entry* last_ = nullptr;
    };

    int CreateSprite(int width, int height) override;
    void DeleteSprite(int number) override;
    bool ExistsSprite(int number) override { return Find(number) != nullptr; }
    int GetSpriteWidth(int number) override;
    int GetSpriteHeight(int number) override;
    void FillSprite(int number, int x, int y, int w, int h, int r, int g, int b, int a) override;
    bool SetSpriteCG(int number, const char* cgName) override;
    void SetSpritePos(int number, int x, int y) override;
    void SetSpriteZ(int number, int z) override;
    void SetSpriteShow(int number, bool show) override;
    void SetSpriteAlpha(int number, int alpha) override;
    void SetScreenOffset(int x, int y) override
    {
        offsetX = x;
        offsetY = y;
    }
    bool CaptureScreen(int number) override;
    bool StretchCopy(int destination, int source) override;
    bool SaveSpriteCG(int number, const char* fileName) override;
    void ClearSprites() override;
    int GetCGWidth(const char* cgName) override;
    int GetCGHeight(const char* cgName) override;
    bool ExistsCG(const char* cgName) override;

    // Everything back to a fresh engine.
    void Reset();
    // The sprite of that number, or null.
    Sprite* Find(int number)
    {
        return number > 0 && number < end_ && sprites_[std::size_t(number)].exists ? &sprites_[std::size_t(number)]
                                                                                   : nullptr;
    }
    std::size_t Count() const { return count_; }

    CGTable cgs;
    int offsetX = 0;
    int offsetY = 0;
    int captures = 0;
    std::vector<std::string> log; // captures, copies and saves, one line each

private:
    // By number. Numbers from end_ on were never handed out since the last
    // clear; their slots are reset when they are.
    std::vector<Sprite> sprites_;
    int end_ = 1;
    // Deleted numbers, lowest on top: like the sprite engine, the lowest free
    // number is handed out first.
    std::vector<int> freeNumbers_;
    std::size_t count_ = 0;
};

// The process's recording engine. The first call sets it as the parts
// engine's sprite engine when none is set, as the tests expect one.
CRecordingSpriteEngine& GetRecordingSpriteEngine();

} // namespace partsengine
