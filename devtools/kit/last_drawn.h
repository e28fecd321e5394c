#pragma once
#include <utility>

// What a back buffer was last drawn from. The developer windows refresh on
// timers far more often than what they show changes; drawing the same again
// (and showing it) is skipped.
namespace devkit {

template <class Key>
class CLastDrawn {
public:
    // True when the key differs from the one last drawn from (which it
    // replaces): the picture is to be drawn.
    bool Changed(Key key)
    {
        if (known_ && key == key_)
            return false;
        key_ = std::move(key);
        known_ = true;
        return true;
    }
    // The picture was made anew (or spoilt): the next drawing happens whatever its key.
    void Forget() { known_ = false; }

private:
    Key key_{};
    bool known_ = false;
};

} // namespace devkit
