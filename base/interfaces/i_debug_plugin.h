#pragma once

// A debugger plug-in object: made by the main system, shown from the debug menu,
// and let go through its reference count.
class IJaffaDebugPlugin {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual bool Init() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual const char* GetMenuCaption() = 0;

protected:
    virtual ~IJaffaDebugPlugin() = default;
};
