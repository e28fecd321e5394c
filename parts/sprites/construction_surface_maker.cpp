#include "parts/sprites/construction_surface_maker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/debug/debug_print.h"
#include "base/interfaces/surface.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/ll_sprite.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "render/sprites/sprite.h"
#include "render/sprites/text_pictures.h"

namespace partsengine {
namespace {

using P = CConstructionProcess;
using platform::text::Sjis;

constexpr std::string_view kDash = "\x81\x5C";

// Step values come from scripts and saves: sums are taken in 64 bits and
// held to int's range, where they lie off any surface anyway.
int Saturate(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

int WidthOf(const CLLSprite& s)
{
    const chipmunk::CSprite* e = s.GetSprite();
    return e ? e->GetWidth() : 0;
}

int HeightOf(const CLLSprite& s)
{
    const chipmunk::CSprite* e = s.GetSprite();
    return e ? e->GetHeight() : 0;
}

bool HasAlphaMap(CLLSprite& s)
{
    ISurface* surface = s.GetSurface();
    return surface && surface->HasAlpha();
}

} // namespace

// An addition purges at the earliest at this size, then at twice the size
// the last purge left, so purging costs O(1) per addition.
constexpr std::size_t kFirstPurge = 64;

CConstructionSurfaceMaker::CConstructionSurfaceMaker(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory,
                                                     CGraph* graph)
    : sprites_(sprites),
      factory_(factory),
      graph_(graph),
      purgeAt_(kFirstPurge)
{}

CConstructionSurfaceMaker::~CConstructionSurfaceMaker() = default;

std::size_t CConstructionSurfaceMaker::ListHash::operator()(const CConstructionProcessList& list) const
{
    // Equal lists hash alike: only fields that equality compares exactly
    // (not the style's floats, where 0 and -0 are equal) go in. A cache hit
    // hashes its whole list, so a step's words are taken in pairs whose
    // products are independent and summed (as in NH hashing), and only the
    // steps are chained.
    constexpr std::uint64_t kKeys[P::kWordCount + 1] = {
        0x9E3779B9, 0x85EBCA6B, 0xC2B2AE35, 0x27D4EB2F, 0x165667B1, 0xD3A2646C, 0xFD7046C5, 0xB55A4F09,
        0x7FEB352D, 0x846CA68B, 0x68E31DA4, 0xB5297A4D, 0x1B56C4E9, 0xE6546B64, 0x2127599B, 0x0F0D3A1B,
        0x94D049BB, 0x5BD1E995, 0xCC9E2D51, 0x1B873593, 0x38495AB5, 0x6C8E9CF5};
    std::uint64_t h = list.size();
    for (const CConstructionProcess& step : list) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < P::kWordCount; i += 2) {
            const std::uint32_t second = i + 1 < P::kWordCount ? std::uint32_t(step.values[i + 1]) : 0u;
            sum += std::uint64_t(std::uint32_t(std::uint32_t(step.values[i]) + kKeys[i])) *
                std::uint32_t(second + kKeys[i + 1]);
        }
        if (!step.cgName.empty())
            sum += std::hash<std::string>{}(step.cgName) * 3;
        if (!step.text.empty())
            sum += std::hash<std::string>{}(step.text) * 5;
        sum += (std::uint64_t(std::uint32_t(step.style.fontType)) << 33 |
                std::uint64_t(std::uint32_t(step.style.size)) << 1 | (step.final ? 1 : 0)) *
            7;
        h = (h ^ sum) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
    }
    return std::size_t(h);
}

ISurface* CConstructionSurfaceMaker::FindSurface(const CConstructionProcessList& list) const
{
    if (last_ && last_->first == list)
        return last_->second.Get();
    const auto it = cache_.find(list);
    if (it == cache_.end())
        return nullptr;
    last_ = &*it;
    return it->second.Get();
}

void CConstructionSurfaceMaker::PurgeUnused()
{
    // An entry whose surface counts only the cache's reference is shown by nobody.
    std::erase_if(cache_, [this](const Cache::value_type& entry) {
        ISurface* surface = entry.second.Get();
        if (surface->IsShared())
            return false;
        lists_.erase(surface);
        if (last_ == &entry)
            last_ = nullptr;
        return true;
    });
    purgeAt_ = std::max(kFirstPurge, 2 * cache_.size());
}

void CConstructionSurfaceMaker::Release(ISurface* surface)
{
    if (!surface)
        return;
    const auto owner = lists_.find(surface);
    if (owner == lists_.end()) {
        surface->Release();
        return;
    }
    // The cache's reference keeps the surface while the entry stands.
    if (surface->Release() > 1)
        return;
    const auto entry = cache_.find(*owner->second);
    lists_.erase(owner);
    if (entry == cache_.end())
        return;
    if (last_ == &*entry)
        last_ = nullptr;
    cache_.erase(entry);
}

void CConstructionSurfaceMaker::AddSurface(const CConstructionProcessList& list, ISurface* surface)
{
    if (cache_.size() >= purgeAt_)
        PurgeUnused();
    // A list unequal to itself (a NaN stroke width in a text step's style)
    // could never be found again, nor its entry by its list. The style's two
    // widths are the only fields that can be unequal to themselves.
    const bool selfEqual = std::none_of(list.begin(), list.end(), [](const CConstructionProcess& step) {
        return std::isnan(step.style.charWidth) || std::isnan(step.style.edgeWidth);
    });
    if (!surface || !selfEqual || lists_.contains(surface))
        return;
    const auto [it, added] = cache_.try_emplace(list);
    if (!added)
        return;
    it->second = RefPtr<ISurface>::Share(surface);
    lists_.emplace(surface, &it->first);
    last_ = &*it;
}

ISurface* CConstructionSurfaceMaker::Make(const CConstructionProcessList& list, bool& failed)
{
    failed = false;
    if (list.empty())
        return nullptr;
    if (ISurface* cached = FindSurface(list)) {
        cached->AddRef();
        return cached;
    }
    CLLSprite work(sprites_, factory_, graph_);
    for (const CConstructionProcess& step : list) {
        if (step.Kind() < 0 || step.Kind() > 18)
            continue;
        if (!Run(step, work)) {
            failed = true;
            break;
        }
    }
    ISurface* surface = work.GetSurface();
    if (!surface) {
        failed = true;
        return nullptr;
    }
    surface->AddRef();
    work.Release();
    // A picture whose steps did not all run is no picture of the list: it is
    // handed back to be let go, and never served to a later equal list.
    if (!failed)
        AddSurface(list, surface);
    return surface;
}

bool CConstructionSurfaceMaker::Compose(CLLSprite& work, bool blend, int x, int y, ISurface* source, int width,
                                        int height)
{
    if (blend)
        return work.BlendSurface(x, y, source, width, height);
    return HasAlphaMap(work) ? work.CopySurfaceWithAlpha(x, y, source, width, height)
                             : work.CopySurface(x, y, source, width, height);
}

bool CConstructionSurfaceMaker::Run(const CConstructionProcess& step, CLLSprite& work)
{
    const auto& v = step.values;
    const int x = v[P::kX], y = v[P::kY], w = v[P::kWidth], h = v[P::kHeight];
    const int r = v[P::kRed], g = v[P::kGreen], b = v[P::kBlue], a = v[P::kAlpha];
    const int kind = step.Kind();
    switch (kind) {
    case 0:
        work.Release();
        if (work.CreateFilledSurface(w, h, 0, 0, 0, 255))
            return true;
        DebugPrint(Sjis("【構築手順】サーフェイスの作成に失敗しました。幅：%d 高さ：%d\n"), w, h);
        return false;
    case 1:
        work.Release();
        if (w > 0 && work.CreateSurface(w, h))
            return true;
        DebugPrint(Sjis("【構築手順】ピクセルのみサーフェイスの作成に失敗しました。幅：%d 高さ：%d\n"), w, h);
        return false;
    case 2:
        work.Release();
        if (work.SetCG(step.cgName))
            return true;
        DebugPrint(Sjis("【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：%s\n"), step.cgName.c_str());
        return false;
    default: break;
    }
    // Every drawing step needs a picture made by an earlier step.
    if (!work.GetSprite())
        return false;
    switch (kind) {
    case 3:
        if (work.Fill(x, y, w, h, r, g, b))
            return true;
        DebugPrint(Sjis("【構築手順】塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"),
                   x, y, w, h, r, g, b);
        return false;
    case 4:
        if (work.BlendFill(x, y, w, h, r, g, b, a))
            return true;
        DebugPrint(Sjis("【構築手順】ブレンド塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d "
                        "Ｂ：%d Ａ：%d\n"),
                   x, y, w, h, r, g, b, a);
        return false;
    case 5:
        if (!HasAlphaMap(work)) {
            DebugPrint(
                Sjis("【構築手順】サーフェイスにアルファマップが含まれていません。\n手順をスキップします。Ｘ：%d "
                     "Ｙ：%d 幅：%d 高さ：%d Ａ：%d\n"),
                x, y, w, h, a);
            return true;
        }
        if (work.FillAlphaOnly(x, y, w, h, a))
            return true;
        DebugPrint(Sjis("【構築手順】アルファのみ塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d\n"), x,
                   y, w, h, a);
        return false;
    case 6: {
        bool ok = true;
        if (!HasAlphaMap(work)) {
            DebugPrint(
                Sjis("【構築手順】サーフェイスにアルファマップが含まれていません。\nＡ要素を無視してアルファ込み塗"
                     "りつぶしを実行します。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"),
                x, y, w, h, r, g, b, a);
            ok = work.Fill(x, y, w, h, r, g, b);
        }
        if (ok && work.FillWithAlpha(x, y, w, h, r, g, b, a))
            return true;
        DebugPrint(Sjis("【構築手順】アルファ込み塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d "
                        "Ｂ：%d Ａ：%d\n"),
                   x, y, w, h, r, g, b, a);
        return false;
    }
    case 7:
    case 8:
        if (RunText(step, work, kind == 7))
            return true;
        DebugPrint(Sjis("【構築手順】テキスト書き込みに失敗しました。Ｘ：%d Ｙ：%d テキスト：%s\n"), x, y,
                   step.text.c_str());
        return false;
    case 9: {
        // Row i has start + i × (end - start) / height: the end colour itself is never reached.
        const int from[3] = {r, g, b}, to[3] = {v[P::kEndRed], v[P::kEndGreen], v[P::kEndBlue]};
        if (work.FillGradation(x, y, w, h, from, to))
            return true;
        DebugPrint(Sjis("【構築手順】グラデーションの書き込みに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n"), x, y, w,
                   h);
        return false;
    }
    case 10: {
        if (w <= 0 || h <= 0)
            return true;
        if (work.FillFrame(x, y, w, h, r, g, b))
            return true;
        DebugPrint(Sjis("【構築手順】矩形描画に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n"), x, y, w, h);
        return false;
    }
    case 11:
    case 12:
    case 13:
    case 14:
        if (RunCGPart(step, work, kind == 11 || kind == 13, kind >= 13))
            return true;
        DebugPrint(Sjis("【構築手順】画像切り貼りに失敗しました。切り取りＸ：%d 切り取りＹ：%d 切り取り幅：%d "
                        "切り取り高さ：%d 貼り付けＸ：%d 貼り付けＹ：%d 貼り付け幅：%d 貼り付け高さ：%d\n"),
                   v[P::kSourceX], v[P::kSourceY], v[P::kSourceWidth], v[P::kSourceHeight], x, y, w, h);
        return false;
    default: break;
    }
    // The filters: the rectangle, or the whole picture.
    const int fx = step.final ? 0 : x, fy = step.final ? 0 : y;
    const int fw = step.final ? WidthOf(work) : w, fh = step.final ? HeightOf(work) : h;
    switch (kind) {
    case 15:
        if (work.GrayscaleFilter(fx, fy, fw, fh))
            return true;
        DebugPrint(Sjis("【構築手順】グレイスケールフィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n"), fx, fy,
                   fw, fh);
        return false;
    case 16:
        if (work.AddFilter(fx, fy, fw, fh, r, g, b))
            return true;
        DebugPrint(Sjis("【構築手順】加算フィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"),
                   fx, fy, fw, fh, r, g, b);
        return false;
    case 17:
        if (work.MultiplyFilter(fx, fy, fw, fh, r, g, b))
            return true;
        DebugPrint(Sjis("【構築手順】乗算フィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"),
                   fx, fy, fw, fh, r, g, b);
        return false;
    default: break;
    }
    // 18, the line: colour, then alpha where the picture has an alpha map.
    const int x2 = v[P::kX2], y2 = v[P::kY2];
    if (!work.DrawLine(x, y, x2, y2, r, g, b)) {
        DebugPrint(
            Sjis("【構築手順】線描画（ピクセル）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ｒ：%d Ｇ：%d "
                 "Ｂ：%d Ａ：%d\n"),
            x, y, x2, y2, r, g, b, a);
        return false;
    }
    if (HasAlphaMap(work) && !work.DrawAlphaLine(x, y, x2, y2, a)) {
        DebugPrint(
            Sjis("【構築手順】線描画（アルファ）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ｒ：%d Ｇ：%d "
                 "Ｂ：%d Ａ：%d\n"),
            x, y, x2, y2, r, g, b, a);
        return false;
    }
    return true;
}

bool CConstructionSurfaceMaker::RunCGPart(const CConstructionProcess& step, CLLSprite& work, bool blend, bool scaled)
{
    const auto& v = step.values;
    const int w = v[P::kWidth], h = v[P::kHeight];
    // The plain cut takes the larger of each pair of sizes; the scaled one the source's own.
    const int cutW = scaled ? v[P::kSourceWidth] : std::max(v[P::kSourceWidth], w);
    const int cutH = scaled ? v[P::kSourceHeight] : std::max(v[P::kSourceHeight], h);
    CLLSprite piece(sprites_, factory_, graph_);
    if (!piece.SetCGRect(v[P::kSourceX], v[P::kSourceY], cutW, cutH, step.cgName))
        return false;
    if (scaled) {
        const int mode = v[P::kScaling];
        if ((mode == 1 && !piece.Stretch(w, h)) || (mode == 2 && !piece.StretchAlternative(w, h)))
            return false;
    }
    return Compose(work, blend, v[P::kX], v[P::kY], piece.GetSurface(), WidthOf(piece), HeightOf(piece));
}

bool CConstructionSurfaceMaker::RunText(const CConstructionProcess& step, CLLSprite& work, bool blend)
{
    const auto& v = step.values;
    const CCharSpriteProperty style = step.style;
    // The engine renders in its current text property, which keeps the style after the step.
    if (chipmunk::CTextSpriteProperty* property = sprites_ ? sprites_->GetTextProperty() : nullptr)
        WriteTextProperty(*property, style);
    const std::int64_t surfaceW = WidthOf(work), surfaceH = HeightOf(work);
    const std::int64_t space = v[P::kCharSpace];
    std::int64_t cx = v[P::kX], cy = v[P::kY];
    CLLSprite chars(sprites_, factory_, graph_);
    bool failed = false;
    for (platform::text::CSjisCursor c(step.text); !c.AtEnd() && !failed;) {
        const std::string_view ch = c.Char();
        c.Next();
        if (ch == "\n") {
            cy += std::int64_t(style.GetCharCellSize()) + v[P::kLineSpace];
            cx = v[P::kX];
            continue;
        }
        if (ch == kDash) {
            // A run of dashes is one bar, a cell high and a cell per dash wide.
            std::int64_t n = 1;
            for (; !c.AtEnd() && c.Char() == kDash; c.Next())
                ++n;
            const int cell = style.GetCharCellSize();
            const int bar = Saturate(n * cell + (n - 1) * space);
            CLLSprite dash(sprites_, factory_, graph_);
            if (!dash.SetDash(bar, cell)) {
                failed = true;
                break;
            }
            const int shownW = Saturate(std::min<std::int64_t>(bar, surfaceW - cx));
            const int shownH = Saturate(std::min<std::int64_t>(cell, surfaceH - cy));
            Compose(work, blend, Saturate(cx), Saturate(cy), dash.GetSurface(), shownW, shownH);
            const int number = dash.GetNumber();
            dash.Forget();
            if (!sprites_->DeleteSprite(number))
                failed = true;
            cx += shownW + space;
            continue;
        }
        chars.SetText(std::string(ch));
        const int cw = WidthOf(chars), chHeight = HeightOf(chars);
        // A character that does not fit, or is not drawn, is no failure.
        Compose(work, blend, Saturate(cx), Saturate(cy), chars.GetSurface(),
                Saturate(std::min<std::int64_t>(cw, surfaceW - cx)),
                Saturate(std::min<std::int64_t>(chHeight, surfaceH - cy)));
        cx += cw + space;
    }
    chars.Release();
    return !failed;
}

} // namespace partsengine
