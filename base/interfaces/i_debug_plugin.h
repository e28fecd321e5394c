#pragma once

// A debugger plug-in object: made by the main system, shown from the debug menu,
// and let go through its reference count.
class IJaffaDebugPlugin {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // True when the plug-in can work; called once, in debug mode only.
    virtual bool Init() = 0;
    // True when its window is open (also when it already was).
    virtual bool Open() = 0;
    // True when its window is gone; the host ignores the answer.
    virtual bool Close() = 0;
    // The entry's caption: Shift-JIS, valid while the plug-in lives.
    virtual const char* GetMenuCaption() = 0;

protected:
    virtual ~IJaffaDebugPlugin() = default;
};
