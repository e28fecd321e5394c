#pragma once
// The script machine's debug interfaces as the debugger holds them.
class IVM;
class IVMDebug;
class IVMSetTraceCallback;
class IVMDebugPage3;
class IVMDebugJabFile;

namespace dpanalysis {

class CDebugVM {
public:
    // The machine from the main system; false when it or one of its four
    // debug interfaces is missing (they exist only in debug mode).
    bool Attach();
    bool Attach(IVM* vm);
    void Detach();

    // Break when not paused, and then paused; nothing when already paused.
    void EnterBreak();
    // Run when paused, and then not paused; nothing when running.
    void LeaveBreak();
    bool IsPaused() const { return paused_; }
    // Forgets the pause without touching the machine (the debugger's state reset).
    void ResetPaused() { paused_ = false; }

    // The current instruction, or -1 (all bits set) without the control interface.
    unsigned GetIP() const;
    // Active script calls, 0 without the heap view.
    int GetCallDepth() const;

    IVM* VM() const { return vm_; }
    IVMDebug* Debug() const { return debug_; }
    IVMSetTraceCallback* TraceHook() const { return trace_; }
    IVMDebugPage3* Pages() const { return pages_; }
    IVMDebugJabFile* Image() const { return image_; }

private:
    IVM* vm_ = nullptr;
    IVMDebug* debug_ = nullptr;
    IVMSetTraceCallback* trace_ = nullptr;
    IVMDebugPage3* pages_ = nullptr;
    IVMDebugJabFile* image_ = nullptr;
    bool paused_ = false;
};

} // namespace dpanalysis
