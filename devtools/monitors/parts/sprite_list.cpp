/*
 * Turns the engine's live sprites into sorted text lines for a list pane and totals their picture
 * memory for a status line. A refresh on a reading tick fetches the sprite numbers, makes a row of
 * each, sorts the rows and formats the page that fits the client. On the ticks between, the rows
 * of the last read are sorted and formatted again, so a header click or a scroll shows without a
 * new read. The visible-only choice is kept in the registry, the sort key is not.
 */
#include "devtools/monitors/parts/sprite_list.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "base/fileimage/text_utils.h"
#include "base/win32only/registry.h"
#include "devtools/monitors/parts/parts_list.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "render/graphics/texture.h"

namespace dpparts {

namespace {

using platform::text::Sjis;

constexpr const char* kVisibleOnlyValue = "CDPSpriteListWindowIsShowVisibleItem";

const char* BlendName(int blend)
{
    static const char* const names[] = {"通常", "加算", "乗算", "ｽｸﾘｰﾝ"};
    return blend >= 0 && blend < 4 ? Sjis(names[blend]) : "???";
}

const char* Mark(bool on) { return Sjis(on ? "○" : "×"); }

// width x height x 4 as the 32-bit product, wrapping as such.
std::int32_t Bytes(int width, int height) { return std::int32_t(std::uint32_t(width) * std::uint32_t(height) * 4u); }

} // namespace

const char* SpriteTabCaption(int tab)
{
    // The captions are padded to the fields of FormatRow, for example 12 characters for the
    // number, so a changed field width has to be changed in both places.
    static const char* const captions[kSpriteTabCount] = {
        "          No", " (    X,", "    Y)", " [  幅 x", " 高  ]", "  α", "          Z", "  ﾌｨﾙﾀ", " 統合", " AMap",
    };
    return tab >= 0 && tab < kSpriteTabCount ? Sjis(captions[tab]) : "";
}

int TextureSide(int side) { return side <= 0 ? 0 : graphengine::PowerOfTwo(side); }

void CSpritePageClock::Tick(SSpritePageData& data)
{
    // Calls 1 to 30 clear the flag and call 31 sets it and restarts the count, so the very first
    // read also waits for the 31st tick.
    if (++counter_ > kRefreshPeriod) {
        data.refresh = true;
        counter_ = 0;
    } else {
        data.refresh = false;
    }
}

SSpriteListRow CSpriteListModel::ReadRow(int number)
{
    SSpriteListRow row;
    SSpriteValues v;
    // A failed read gives a row of zeros, number included, so BuildRows still makes one row for
    // each number it is given.
    if (!CSpriteEngine::GetSpriteValues(number, v))
        return row;
    row.number = number;
    row.x = v.x;
    row.y = v.y;
    row.width = v.width;
    row.height = v.height;
    row.alpha = v.alpha;
    row.z = v.z;
    row.shown = v.shown ? 1 : 0;
    row.blend = v.blend;
    row.alphaMap = v.alphaMap;
    return row;
}

void CSpriteListModel::BuildRows(const std::vector<std::int32_t>& numbers)
{
    rows.clear();
    for (const std::int32_t n : numbers)
        rows.push_back(ReadRow(n));
}

void CSpriteListModel::SortRows(std::int32_t key)
{
    // The top bit asks for descending order and the other bits name one column: 0x80000004 sorts
    // by y and then reverses. Equal values are ordered by sprite number, which the reversal turns
    // round too.
    const std::uint32_t b = std::uint32_t(key) & 0x7FFFFFFFu;
    auto by = [this](auto keyOf) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const SSpriteListRow& l, const SSpriteListRow& r) { return keyOf(l) < keyOf(r); });
    };
    using R = const SSpriteListRow&;
    switch (b) {
    case 1: by([](R r) { return r.number; }); break;
    case 2: by([](R r) { return std::tuple(r.x, r.number); }); break;
    case 4: by([](R r) { return std::tuple(r.y, r.number); }); break;
    case 8: by([](R r) { return std::tuple(r.width, r.number); }); break;
    case 16: by([](R r) { return std::tuple(r.height, r.number); }); break;
    case 32: by([](R r) { return std::tuple(r.alpha, r.number); }); break;
    case 64: by([](R r) { return std::tuple(r.z, r.number); }); break;
    case 128: by([](R r) { return std::tuple(r.blend, r.number); }); break;
    case 256: by([](R r) { return std::tuple(r.combined, r.number); }); break;
    case 512: by([](R r) { return std::tuple(r.alphaMap, r.number); }); break;
    default: break;
    }
    if (std::uint32_t(key) & 0x80000000u)
        std::reverse(rows.begin(), rows.end());
}

std::string CSpriteListModel::FormatRow(const SSpriteListRow& r)
{
    return FormatString("  %10d (%5d,%5d) [%5dx%5d] %3d %10d %5s %4s %4s%d", r.number, r.x, r.y, r.width, r.height,
                        r.alpha, r.z, BlendName(r.blend), Mark(r.combined), Mark(r.alphaMap), r.shown);
}

bool CSpriteListModel::Refresh(bool rebuild, int first, int clientHeight, std::vector<std::string>& lines)
{
    if (rebuild) {
        std::vector<std::int32_t> numbers;
        // Leaves before rows, range_ or lines are touched, so the caller can go on showing the
        // last page.
        if (!CSpriteEngine::GetSpriteList(numbers))
            return false;
        if (visibleOnly)
            std::erase_if(numbers, [](std::int32_t n) { return !CSpriteEngine::IsSpriteShown(n); });
        BuildRows(numbers);
        // Counted after the filter, and one more than the rows: 40 listed sprites give 41.
        range_ = int(numbers.size()) + 1;
    }
    SortRows(sortKey);
    lines.clear();
    // One line more than fits whole, so the bottom one may be cut: a height of 100 gives 100 / 12
    // + 1 = 9 lines. With 20 rows and first at 15 just 5 remain. The signed 64-bit subtraction
    // makes a first past the end negative, and the loop then adds nothing.
    const long long count = std::min<long long>(clientHeight / kLineHeight + 1, (long long)rows.size() - first);
    for (long long i = 0; i < count && first >= 0; ++i)
        lines.push_back(FormatRow(rows[std::size_t(first + i)]));
    return true;
}

void CSpriteListModel::ClickTab(int tab)
{
    if (tab >= 0 && tab < kSpriteTabCount)
        sortKey = NextSortKey(sortKey, tab);
}

std::vector<int> CSpriteListModel::PartSprites(int part)
{
    std::vector<int> numbers;
    for (int state = 1; state <= 3; ++state) {
        const std::vector<int> more = CPartsEngineWrapper::GetSpriteNumbers(part, state);
        numbers.insert(numbers.end(), more.begin(), more.end());
    }
    return numbers;
}

bool CSpriteListModel::GetStatusText(std::string& s)
{
    std::vector<std::int32_t> numbers;
    if (!CSpriteEngine::GetSpriteList(numbers))
        return false;
    // A model of its own keeps the totals independent of the list's filter and leaves the list's
    // rows alone.
    CSpriteListModel all;
    all.BuildRows(numbers);
    int shown = 0;
    float surface = 0.0f, texture = 0.0f;
    for (const SSpriteListRow& r : all.rows) {
        shown += r.shown ? 1 : 0;
        // Each sprite counts its plain size, but only shown ones count as textures, with sides
        // rounded up: 100 x 60 adds 24000 bytes here and 128 x 64 x 4 = 32768 below.
        surface += float(Bytes(r.width, r.height));
        if (r.shown && !r.combined)
            texture += float(Bytes(TextureSide(r.width), TextureSide(r.height)));
    }
    const float kb = 1.0f / 1024.0f;
    s = FormatString(
        Sjis(" 表示数/総数 = %d / %d SurfaceMem : %f KB DXPartsMem + DXCombineMem = DXMem : %f + %f = %f KB"), shown,
        int(all.rows.size()), double(surface * kb), double(texture * kb), 0.0, double(texture * kb));
    return true;
}

void CSpriteListModel::LoadSettings()
{
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kRegistryKey))
        return;
    std::uint32_t value = visibleOnly ? 1 : 0;
    key.ReadDWORD(kVisibleOnlyValue, &value);
    // Only a stored 1 turns the filter on; other numbers read as off.
    visibleOnly = value == 1;
}

void CSpriteListModel::SaveSettings() const
{
    platform::registry::WriteDWORD(std::string("HKEY_CURRENT_USER\\") + kRegistryKey, kVisibleOnlyValue,
                                   visibleOnly ? 1 : 0);
}

int CSpriteListModel::HorizontalRange()
{
    int width = 0;
    for (int tab = 0; tab < kSpriteTabCount; ++tab)
        width += int(std::strlen(SpriteTabCaption(tab)));
    // Each caption byte counts as a cell half a line high, 6 pixels, with two cells to spare: 71
    // bytes would give 73 * 6 = 438.
    return (width + 2) * (kLineHeight / 2);
}

} // namespace dpparts
