#pragma once

namespace partsengine {

class CLLParts;

// A look that appends its steps to the construction sprite of one state
// slot, after the widget started it with a pixel-only surface of the size.
class IAddConstructionPartsProcess {
public:
    virtual void AddProcess(CLLParts& parts, int width, int height, int state) = 0;
    virtual bool IsPending() const = 0;
    virtual ~IAddConstructionPartsProcess() = default;
};

// The built-in plain look of a widget without a CG: a bevelled panel in the
// base colour, with an arrow or a check mark on some.
class CGUIPlainCG final : public IAddConstructionPartsProcess {
public:
    enum Background { kNormal, kOn, kDown, kDisabled };
    enum Glyph { kNoGlyph, kCheck, kUpArrow, kDownArrow, kLeftArrow, kRightArrow };

    CGUIPlainCG(int r, int g, int b) : r_(r), g_(g), b_(b) {}
    // Chooses the routine: a background and a glyph drawn over it.
    void Choose(Background background, Glyph glyph = kNoGlyph)
    {
        background_ = background;
        glyph_ = glyph;
        chosen_ = pending_ = true;
    }
    void AddProcess(CLLParts& parts, int width, int height, int state) override;
    bool IsPending() const override { return pending_; }

private:
    bool pending_ = false;
    bool chosen_ = false;
    Background background_ = kNormal;
    Glyph glyph_ = kNoGlyph;
    int r_, g_, b_;
};

} // namespace partsengine
