// What a part takes from its ancestors, and where its picture lands on the screen.
#include "parts/core/gui_component.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "base/math/vector_math.h"
#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"

namespace partsengine {
namespace {

// True for 0, 720 and -360, false for 90, 0.5 and NaN. Such an angle leaves the picture as it was.
bool IsWholeTurn(float angle) { return angle == std::floor(angle) && std::fmod(angle, 360.0f) == 0.0f; }

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        m(i, i) = 1.0f;
    return m;
}

void Multiply(math::Matrix4& m, const math::Matrix4& n) { math::MultiplyMatrix4(m, n); }

// Axis 0 is x and 1 is y; any other value gives z.
math::Matrix4 Rotation(int axis, float degrees)
{
    math::Matrix4 r;
    if (axis == 0)
        math::MakeRotationXMatrix(r, degrees);
    else if (axis == 1)
        math::MakeRotationYMatrix(r, degrees);
    else
        math::SetRotationZMatrix(r, degrees);
    return r;
}

} // namespace

// Walks up to collect the chain, then calls f in the opposite order. The order matters to the
// callers: float sums and the rounded-down alpha and colour products can come out differently when
// taken from the other end. The body is in this source file, so a call from another one would have
// nothing to instantiate.
template <class F>
void CGUIComponent::ForChainFromRoot(F f)
{
    // Most parts have no parent or a short chain: those stay off the heap.
    constexpr std::size_t kInline = 16;
    CGUIComponent* inlineChain[kInline];
    std::vector<CGUIComponent*> longChain;
    std::size_t count = 0;
    // Parents are resolved loop-free, but a chain can never hold more parts
    // than the list: a longer walk stops there rather than running on.
    const std::size_t limit = (list_ ? list_->Size() : 0) + 1;
    for (CGUIComponent* part = this; part && count <= limit; part = part->GetParent()) {
        if (count < kInline) {
            inlineChain[count] = part;
        } else {
            // The 17th part moves the first 16 over, so the vector then holds the whole chain and
            // the inline array is no longer read.
            if (count == kInline)
                longChain.assign(inlineChain, inlineChain + kInline);
            longChain.push_back(part);
        }
        ++count;
    }
    CGUIComponent* const* chain = count <= kInline ? inlineChain : longChain.data();
    for (std::size_t i = count; i-- > 0;)
        f(chain[i]);
}

float CGUIComponent::GetTotalX()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) {
        // A scroll value shifts the part that has the link and all that hangs below it: a parent
        // at x 100 scrolled by 30 with a child at x 20 puts the child at 90.
        total = total + float(p->model_.shakeX) + p->model_.x - float(p->GetLinkedScrollValue(p->model_.hScrollLink));
    });
    return total;
}

float CGUIComponent::GetTotalY()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) {
        total = total + float(p->model_.shakeY) + p->model_.y - float(p->GetLinkedScrollValue(p->model_.vScrollLink));
    });
    return total;
}

int CGUIComponent::GetTotalZ()
{
    // Summed unsigned, so that extreme z values wrap round instead of overflowing a signed int,
    // which is undefined.
    std::uint32_t total = 0;
    ForChainFromRoot([&](CGUIComponent* p) { total += std::uint32_t(p->model_.z); });
    return int(total);
}

void CGUIComponent::GetTotalPosition(int& z, float& y, float& x)
{
    std::uint32_t totalZ = 0;
    float totalY = 0.0f, totalX = 0.0f;
    // These sums must stay the same, term for term, as those in GetTotalX, GetTotalY and
    // GetTotalZ, or the sort would disagree with the positions reported elsewhere.
    auto add = [&](CGUIComponent* p) {
        const CGUIModel& m = p->model_;
        totalZ += std::uint32_t(m.z);
        totalY = totalY + float(m.shakeY) + m.y - float(p->GetLinkedScrollValue(m.vScrollLink));
        totalX = totalX + float(m.shakeX) + m.x - float(p->GetLinkedScrollValue(m.hScrollLink));
    };
    // The draw-order sort asks this of every part each frame; most have no parent.
    if (model_.parent < 1 || !list_) {
        // This shortcut does not go through GetParent, so it drops the cached parent itself, and
        // writes only when there is one to drop.
        if (cachedParent_)
            cachedParent_ = nullptr;
        add(this);
    } else {
        ForChainFromRoot(add);
    }
    z = int(totalZ);
    y = totalY;
    x = totalX;
}

int CGUIComponent::GetMaxTotalZInTree()
{
    // The part's own total is the starting value, so a part without children returns that.
    int best = GetTotalZ();
    std::set<const CGUIComponent*> visited{this};
    std::vector<CGUIComponent*> pending{this};
    while (!pending.empty()) {
        CGUIComponent* part = pending.back();
        pending.pop_back();
        for (int child : part->model_.children) {
            CGUIComponent* c = list_ ? list_->FindComponent(child) : nullptr;
            // The visited set takes each part once, so a child listed twice or a loop in the child
            // lists cannot keep the walk going.
            if (c && visited.insert(c).second) {
                best = std::max(best, c->GetTotalZ());
                pending.push_back(c);
            }
        }
    }
    return best;
}

CGUIComponent::DrawTotals CGUIComponent::GetDrawTotals()
{
    // The totals start at their neutral values, so a lone part with default figures comes out
    // unchanged. Any change to a formula here belongs in the matching GetTotal function too.
    DrawTotals t;
    ForChainFromRoot([&](CGUIComponent* p) {
        const CGUIModel& m = p->model_;
        t.x = t.x + float(m.shakeX) + m.x - float(p->GetLinkedScrollValue(m.hScrollLink));
        t.y = t.y + float(m.shakeY) + m.y - float(p->GetLinkedScrollValue(m.vScrollLink));
        t.scaleX *= m.scaleX;
        t.scaleY *= m.scaleY;
        t.rotateX += m.rotateX;
        t.rotateY += m.rotateY;
        t.rotateZ += m.rotateZ;
        const float product = p->GetLinkedScrollRate(m.rateScrollLink) * m.fadeRate * float(m.alpha);
        // NaN fails both comparisons and becomes 0. As an example, a parent with rate 0.5 and
        // alpha 255 gives 127.5, held as 127; a child with alpha 128 then brings the total to 127
        // * 128 / 255, which is 63.
        const int own = product >= 255.0f ? 255 : product > 0.0f ? int(product) : 0;
        t.alpha = int(std::int64_t(t.alpha) * own / 255);
        for (std::size_t c = 0; c < 3; ++c) {
            // Added colour saturates: 200 from the parent and 100 from the child give 255.
            t.addColor[c] = std::min(t.addColor[c] + std::clamp(m.addColor[c], 0, 255), 255);
            // Here 255 is neutral and each division rounds down: 128 under 128 gives 64.
            t.multiplyColor[c] = t.multiplyColor[c] * std::clamp(m.multiplyColor[c], 0, 255) / 255;
        }
    });
    return t;
}

bool CGUIComponent::IsTotalShow(bool messageWindow)
{
    bool shown = true;
    ForChainFromRoot([&](CGUIComponent* p) {
        const bool checked = p->GetCheckBoxLinkState();
        // One hidden ancestor hides everything below it. A part linked to the message window
        // counts as hidden while the flag passed in is false.
        shown = shown && p->model_.show && (!p->model_.messageWindowLink || messageWindow) && checked;
    });
    return shown;
}

int CGUIComponent::GetTotalAlpha()
{
    int total = 255;
    ForChainFromRoot([&](CGUIComponent* p) {
        const float rate = p->GetLinkedScrollRate(p->model_.rateScrollLink);
        // A fade rate or alpha read from a save can be anything: the
        // product is held to 0..255 (NaN as 0) before it becomes an int.
        const float product = rate * p->model_.fadeRate * float(p->model_.alpha);
        const int own = product >= 255.0f ? 255 : product > 0.0f ? int(product) : 0;
        total = int(std::int64_t(total) * own / 255);
    });
    return total;
}

// A colour read from a save can be any int32: each part's own component is
// held to 0..255 first, so the totals neither overflow nor leave 0..255.
int CGUIComponent::GetTotalAddColor(int c)
{
    int total = 0;
    ForChainFromRoot(
        [&](CGUIComponent* p) { total = std::min(total + std::clamp(p->model_.addColor[c], 0, 255), 255); });
    return total;
}

int CGUIComponent::GetTotalMultiplyColor(int c)
{
    int total = 255;
    ForChainFromRoot([&](CGUIComponent* p) { total = total * std::clamp(p->model_.multiplyColor[c], 0, 255) / 255; });
    return total;
}

float CGUIComponent::GetTotalScaleX()
{
    float total = 1.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total *= p->model_.scaleX; });
    return total;
}

float CGUIComponent::GetTotalScaleY()
{
    float total = 1.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total *= p->model_.scaleY; });
    return total;
}

float CGUIComponent::GetTotalRotateX()
{
    // Angles are summed without being brought back into one turn: 180 under 180 gives 360, which
    // GetScreenCorners then treats as no rotation.
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total += p->model_.rotateX; });
    return total;
}

float CGUIComponent::GetTotalRotateY()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total += p->model_.rotateY; });
    return total;
}

float CGUIComponent::GetTotalRotateZ()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total += p->model_.rotateZ; });
    return total;
}

int CGUIComponent::GetAlphaClipperNumber()
{
    std::size_t steps = (list_ ? list_->Size() : 0) + 1;
    // The nearest number wins, starting with the part's own. Only 0 means none, so a negative
    // number also ends the search. The step count bounds the walk as in ForChainFromRoot.
    for (CGUIComponent* part = this; part && steps-- > 0; part = part->GetParent())
        if (part->model_.alphaClipper != 0)
            return part->model_.alphaClipper;
    return 0;
}

bool CGUIComponent::IsAlphaClipperInTree()
{
    CAlphaClipperManager* clippers = list_ ? list_->GetAlphaClippers() : nullptr;
    if (!clippers)
        return false;
    std::set<const CGUIComponent*> visited{this};
    std::vector<CGUIComponent*> pending{this};
    while (!pending.empty()) {
        CGUIComponent* part = pending.back();
        pending.pop_back();
        // Asks whether this part or one of its descendants is itself registered as a clipper, not
        // whether it is clipped by one.
        if (clippers->Has(part->number_))
            return true;
        for (int child : part->model_.children) {
            CGUIComponent* c = list_->FindComponent(child);
            if (c && visited.insert(c).second)
                pending.push_back(c);
        }
    }
    return false;
}

int CGUIComponent::GetDisplayStateForView()
{
    CGUIComponent* parent = GetParent();
    // A child of a plain part follows the display state of that parent, and only the direct parent
    // is asked. Otherwise the part's own view decides, and a part without a view reports 1.
    if (parent && parent->GetViewType() == kPartsView)
        return parent->view_->GetDisplayState();
    return view_ ? view_->GetDisplayState() : 1;
}

void CGUIComponent::GetScreenCorners(int slot, float corners[4][2])
{
    // This is not a pure read: the part is updated first, with no time passing and the message
    // window taken as shown, and only then are the figures below taken.
    Update(0, false, true);
    const float px = GetTotalX(), py = GetTotalY();
    const int w = view_ ? view_->GetStateWidth(slot) : 0;
    const int h = view_ ? view_->GetStateHeight(slot) : 0;
    const int mode = model_.originMode;
    const float sx = GetTotalScaleX(), sy = GetTotalScaleY();
    const float rx = GetTotalRotateX(), ry = GetTotalRotateY(), rz = GetTotalRotateZ();
    const bool rotates = view_ && view_->CanRotate(slot);
    const bool scales = view_ && view_->CanScale(slot);
    const bool transformed = sx != 1.0f || sy != 1.0f || !IsWholeTurn(rx) || !IsWholeTurn(ry) || !IsWholeTurn(rz);
    // A transform counts only if the slot's picture can take part of it; otherwise the corners are
    // those of the unscaled, upright picture.
    if (transformed && (rotates || scales)) {
        // An empty picture has no corners to transform, so all four fall on the part's position.
        if (w < 1 || h < 1) {
            for (int i = 0; i < 4; ++i)
                corners[i][0] = px, corners[i][1] = py;
            return;
        }
        // Scale goes in before the rotations, and these follow in the order y, x, z with negated
        // angles. Matrix products depend on order, so moving a step changes the corners of a part
        // turned about several axes.
        math::Matrix4 m = Identity();
        if (scales) {
            math::Matrix4 s = Identity();
            s(0, 0) = sx;
            s(1, 1) = sy;
            Multiply(m, s);
        }
        if (rotates) {
            if (ry != 0)
                Multiply(m, Rotation(1, -ry));
            if (rx != 0)
                Multiply(m, Rotation(0, -rx));
            if (rz != 0)
                Multiply(m, Rotation(2, -rz));
        }
        // The corners are given relative to the part's origin, with the position passed
        // separately, so that scale and rotation act about that origin. An offset of -50 on a
        // width of 100 gives x from -50 to 50.
        const float ox = float(COriginPosMode::GetOffsetX(mode, w)), oy = float(COriginPosMode::GetOffsetY(mode, h));
        const float in[4][2] = {{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}};
        model_.ProjectSpriteCorners2D(in, 4, m, px, py, corners);
        return;
    }
    const float x0 = px + float(COriginPosMode::GetOffsetX(mode, w));
    const float y0 = py + float(COriginPosMode::GetOffsetY(mode, h));
    const float out[4][2] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
    // The size comes from the local array: corners is a pointer here, and its sizeof would not
    // cover the eight floats.
    std::memcpy(corners, out, sizeof out);
}

} // namespace partsengine
