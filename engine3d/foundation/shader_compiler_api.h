#pragma once
#include <cstddef>
#include <cstdint>

// The calls between the shader manager and the compiler library
// ("ShaderCompiler"): the manager finds the library among loaded modules,
// asks its "CreateInterface" export for a compiler with the ID below and calls
// the operations at fixed places in each object's table. The library
// (tools/shadercompiler) implements the same declarations.
namespace sealengine {

class IShaderCompilerBlob {
public:
    virtual void Slot0() = 0;
    virtual void Release() = 0;
    virtual void Slot2() = 0;
    virtual void Slot3() = 0;
    virtual void Slot4() = 0;
    virtual std::size_t GetSize() = 0;
    virtual const void* GetData() = 0;

protected:
    ~IShaderCompilerBlob() = default;
};

class IShaderCompiler {
public:
    virtual void Slot0() = 0;
    virtual void Release() = 0;
    // Either out-parameter may stay null; true only with code.
    virtual bool Compile(const void* source, std::size_t size, const char* entry, const char* profile,
                         std::uint32_t flags, IShaderCompilerBlob** code, IShaderCompilerBlob** errors) = 0;

protected:
    ~IShaderCompiler() = default;
};

// {0235E183-80EB-464C-8BC3-10B3EEA002CF} in its byte order.
inline constexpr unsigned char kShaderCompilerId[16] = {0x83, 0xe1, 0x35, 0x02, 0xeb, 0x80, 0x4c, 0x46,
                                                        0x8b, 0xc3, 0x10, 0xb3, 0xee, 0xa0, 0x02, 0xcf};
inline constexpr char kShaderCompilerModule[] = "ShaderCompiler.dll";

using ShaderCompilerFactory = IShaderCompiler* (*)(const unsigned char* id);

} // namespace sealengine
