#pragma once

class ISurface;

namespace chipmunk {

// Where the sprite engine's text and dash operations put their pictures: the
// sprite of that number, fetched or made in the current scene, shows the
// picture from now on. The engine adds its own reference to the picture;
// false when the sprite cannot be made.
class ISpritePictureTarget {
public:
    virtual bool SetSpritePicture(int spriteNumber, ISurface* picture) = 0;

protected:
    ~ISpritePictureTarget() = default;
};

} // namespace chipmunk
