#pragma once

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

// The 3D engine's draw plug-ins as a 3D layer part uses them: each plug-in is
// one scene, named by its number, drawn in the place of the engine sprite it
// is bound to. The main system hands the 3D engine's list to the parts engine.
class I3DLayerPlugins {
public:
    // A new plug-in's number, or -1.
    virtual int AddPlugin() = 0;
    // Binds the plug-in to the sprite number, letting go of any sprite it was
    // bound to; false for a number that names no plug-in.
    virtual bool BindPlugin(int plugin, int spriteNumber) = 0;
    virtual bool UnbindPlugin(int plugin) = 0;
    // Unbinds the plug-in and empties its number.
    virtual bool RemovePlugin(int plugin) = 0;
    // Appends the plug-in's scene state; false for a number that names no plug-in.
    virtual bool SavePluginState(int plugin, fileimage::CFileImageMaker& image) = 0;
    // Reads a scene state back into the plug-in; false for a bad number or a bad record.
    virtual bool LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image) = 0;

protected:
    ~I3DLayerPlugins() = default;
};
