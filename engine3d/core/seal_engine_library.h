#pragma once
// The "SealEngine" script library: one table of 315 functions, numbered 0 to
// 314, through which the script drives the 3D engine.
#include <cstdint>
#include <span>
#include <string>

#include "base/component/library_table.h"
#include "base/component/script_library.h"

namespace sealengine {

class CApp;
class CSealModel;

// What the library asks of the 3D engine before any function runs: which
// plug-in and instance slots exist. The numbers handed to HasPlugin and
// HasInstance are already checked against the slot counts.
class ISealEngineTarget {
public:
    // Plug-in slots, empty ones included.
    virtual int PluginSlotCount() const = 0;
    // The slot (0 <= plugin < PluginSlotCount) holds a plug-in.
    virtual bool HasPlugin(int plugin) const = 0;
    // Instance slots of an existing plug-in's scene, empty ones included.
    virtual int InstanceSlotCount(int plugin) const = 0;
    // The slot (0 <= instance < InstanceSlotCount) holds an instance.
    virtual bool HasInstance(int plugin, int instance) const = 0;

protected:
    ~ISealEngineTarget() = default;
};

namespace functions {
// The scene of a plug-in number on the component, or null (no component, or
// no plug-in of that number): the scene a row's plug-in check hands its call.
CSealModel* SceneModel(CApp* app, int plugin);
} // namespace functions

// The engine the functions work on; without one every plug-in number is bad.
void SetSealEngineTarget(ISealEngineTarget* target);
ISealEngineTarget* SealEngineTarget();

// One call: the argument words, already past the plug-in and instance checks
// of its row, and the result word, which holds the row's failure value until
// the handler answers.
class CSealCall {
public:
    // app: the component behind the target, when the target is one; scene:
    // the scene of the row's plug-in number, found by the plug-in check.
    CSealCall(ISealEngineTarget* target, const CLibraryArgs& args, std::intptr_t* result, CApp* app = nullptr,
              CSealModel* scene = nullptr)
        : target(target),
          args(args),
          result_(result),
          app_(app),
          scene_(scene)
    {}

    std::int32_t Int(int i) const { return args.Int(i); }
    float Float(int i) const { return args.Float(i); }
    // Any non-zero word is true.
    bool Bool(int i) const { return args.Bool(i); }
    const char* Text(int i) const { return args.Text(i); }
    // The component behind the target, or null when the target is none.
    CApp* App() const { return app_; }
    // The scene of P on the component, or null (no P, or no component).
    CSealModel* Scene() const { return scene_; }

    template <class R>
    void Return(R value)
    {
        *result_ = ResultWord(value);
    }

    ISealEngineTarget* target;
    CLibraryArgs args;

private:
    std::intptr_t* result_;
    CApp* app_;
    CSealModel* scene_;
};

// Rows use the kinds of LibraryRow, and two more int kinds that the
// dispatcher checks before the handler runs: p a plug-in number (an existing
// plug-in), o an instance number of that plug-in's scene (an existing instance).
using SealEngineFunction = LibraryRow<CSealCall>;

constexpr int kSealEngineFunctionCount = 315;

std::span<const SealEngineFunction> SealEngineFunctions();
extern const ScriptLibrary kSealEngineLibrary;

// False for a number above 314 (every negative number seen as unsigned),
// leaving the result word alone; true for every other number, whatever the
// function's own outcome.
bool CallSealEngineFunction(std::uint32_t number, std::intptr_t* args, std::intptr_t* result);

// The "library SealEngine" block a script image declares for the functions.
std::string SealEngineDeclaration();

} // namespace sealengine
