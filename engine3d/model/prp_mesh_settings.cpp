/*
 * Runs parsed property text as a small script over a model's meshes. "Mesh" and "MeshPart"
 * definitions change the current selection, and the definitions after them write one setting into
 * each selected mesh until the next selection. The text is parsed completely before the first
 * write. The helpers check the values' count and type before touching a mesh, so a definition that
 * does not fit changes nothing itself, though it ends the run.
 */
#include "engine3d/model/prp_mesh_settings.h"

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/prp_data.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

using Values = std::vector<CPRPValue>;
using Targets = std::vector<CPRPMeshSettings*>;

bool OneIdentifier(const Values& values) { return values.size() == 1 && values[0].type == CPRPValue::kIdentifier; }

bool Numbers(const Values& values, std::size_t count)
{
    if (values.size() != count)
        return false;
    for (const CPRPValue& value : values) {
        if (!value.IsNumber())
            return false;
    }
    return true;
}

// A flag key: any identifier but "true" clears the flag.
bool SetFlag(const Values& values, const Targets& targets, bool CPRPMeshSettings::*flag)
{
    // The comparison is case-sensitive and numbers do not pass: "ZWrite = True" clears the flag,
    // while "ZWrite = 1" is an integer and answers false.
    if (!OneIdentifier(values))
        return false;
    const bool on = values[0].identifier == "true";
    for (CPRPMeshSettings* mesh : targets)
        mesh->*flag = on;
    return true;
}

bool SetNumber(const Values& values, const Targets& targets, float CPRPMeshSettings::*setting)
{
    // The values are checked even when no mesh is selected, so a malformed line fails either way.
    // An integer is accepted too: "SpecularPower = 20" stores 20.0f.
    if (!Numbers(values, 1))
        return false;
    for (CPRPMeshSettings* mesh : targets)
        mesh->*setting = values[0].Number();
    return true;
}

} // namespace

std::vector<CPRPMeshSettings*> SelectPRPMeshes(std::span<const PRPMeshTarget> meshes, std::string_view selector,
                                               bool contains)
{
    Targets targets;
    for (const PRPMeshTarget& mesh : meshes) {
        const bool chosen =
            selector.empty() || (contains ? mesh.name.find(selector) != std::string_view::npos : mesh.name == selector);
        // Targets without settings are skipped, so the setters can dereference each pointer
        // unchecked. The pointers refer to the caller's settings, which must outlive the returned
        // list.
        if (chosen && mesh.settings)
            targets.push_back(mesh.settings);
    }
    return targets;
}

bool ApplyPRPProperties(const char* text, std::size_t length, std::span<const PRPMeshTarget> meshes)
{
    CPRPData data;
    if (!data.Parse(text, length))
        return ReportSealEngineError("%s", Sjis("PRPデータの解析に失敗しました"));

    // Until the first "Mesh" or "MeshPart" the selector is empty, so definitions at the top of the
    // text apply to every mesh.
    std::string selector;
    bool contains = false;
    for (const CPRPDefine& define : data.definitions) {
        // Chosen anew for each definition from the selector as it stands, so a selection line
        // takes effect from the following definition. A selector that matches no mesh gives an
        // empty list, and the definitions after it are checked but write nothing.
        const Targets targets = SelectPRPMeshes(meshes, selector, contains);
        const std::string& name = define.name;
        const Values& values = define.values;
        bool fits = true;
        if (name == "Mesh" || name == "MeshPart") {
            // Only the first value is looked at; further ones are ignored. The selector changes
            // only when that value is a quoted string, not a bare identifier.
            fits = !values.empty() && values[0].type == CPRPValue::kString;
            if (fits) {
                selector = values[0].string;
                contains = name == "MeshPart";
            }
        } else if (name == "DrawShadow") {
            fits = SetFlag(values, targets, &CPRPMeshSettings::drawShadow);
        } else if (name == "ZWrite") {
            fits = SetFlag(values, targets, &CPRPMeshSettings::zWrite);
        } else if (name == "HeightDetection") {
            fits = SetFlag(values, targets, &CPRPMeshSettings::heightDetection);
        } else if (name == "MeshCombinable") {
            fits = SetFlag(values, targets, &CPRPMeshSettings::combinable);
        } else if (name == "SkyDome") {
            fits = SetFlag(values, targets, &CPRPMeshSettings::skyDome);
        } else if (name == "BlendMode") {
            fits = OneIdentifier(values);
            if (fits) {
                // Any identifier other than "Add" switches additive blending off and is not an
                // error.
                for (CPRPMeshSettings* mesh : targets)
                    mesh->additive = values[0].identifier == "Add" ? 1 : 0;
            }
        } else if (name == "UVScroll") {
            fits = Numbers(values, 2);
            if (fits) {
                for (CPRPMeshSettings* mesh : targets) {
                    mesh->uvScroll[0] = values[0].Number();
                    mesh->uvScroll[1] = values[1].Number();
                }
            }
        } else if (name == "SpecularColor") {
            fits = Numbers(values, 3);
            if (fits) {
                for (CPRPMeshSettings* mesh : targets) {
                    for (int i = 0; i < 3; ++i)
                        mesh->specularColor[i] = values[i].Number();
                    // The fourth component is 0 by default and becomes 1 once a colour is written,
                    // so "SpecularColor = (1, 1, 1)" gives {1, 1, 1, 1} and still differs from an
                    // untouched mesh.
                    mesh->specularColor[3] = 1.0f;
                }
            }
        } else if (name == "SpecularPower") {
            fits = SetNumber(values, targets, &CPRPMeshSettings::specularPower);
        } else if (name == "ParallaxScale") {
            fits = SetNumber(values, targets, &CPRPMeshSettings::parallaxScale);
        } else if (name == "ReliefScale") {
            fits = SetNumber(values, targets, &CPRPMeshSettings::reliefScale);
        } else if (name == "Edge" || name == "EdgeSize" || name == "EdgeColor") {
            // Accepted and ignored: they set nothing.
        } else {
            return ReportSealEngineError(Sjis("PRPデータに解析できない定義名【 %s 】が現れました"), name.c_str());
        }
        // The first misfit ends the run, so definitions further down the text are not applied.
        if (!fits)
            return false;
    }
    return true;
}

} // namespace sealengine
