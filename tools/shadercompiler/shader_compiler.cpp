// The shader compiler library the 3D engine's compile mode calls. It turns a
// variant's text (key header, then the class's GLSL files, then a NUL) into
// the shader program blob the device takes, byte for byte what the archive's
// variant entry of the same key gives. Without a GL context it can only check
// what needs none: the entry and profile, the text's bytes, comments,
// brackets and the presence of main. Whatever else is wrong the device's own
// compile reports when the shader is created.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine3d/foundation/shader_compiler_api.h"

namespace {

using sealengine::IShaderCompiler;
using sealengine::IShaderCompilerBlob;

// Owns the bytes handed to the caller, either a program or an error text. It is born with one
// reference, and the private destructor leaves Release as the only way to end it. GetData's
// pointer is valid until then.
class Blob final : public IShaderCompilerBlob {
public:
    explicit Blob(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    void Slot0() override {}
    void Release() override
    {
        if (--refs_ == 0)
            delete this;
    }
    void Slot2() override {}
    void Slot3() override {}
    void Slot4() override {}
    std::size_t GetSize() override { return bytes_.size(); }
    const void* GetData() override { return bytes_.data(); }

private:
    ~Blob() = default;
    std::atomic<int> refs_{1};
    std::vector<unsigned char> bytes_;
};

// Messages read "(line,column): error: text", lines counted from the header's first.
class Checker {
public:
    // Keeps a reference, so the text must outlive the checker. Run doesn't reset the error count
    // or messages, so each checker serves for one run.
    explicit Checker(const std::string& text) : text_(text) {}

    std::string Run()
    {
        struct Open {
            char c;
            std::size_t line, column;
        };
        // Brackets still waiting for their partner, innermost last, with the place to report if
        // none comes.
        std::vector<Open> open;
        bool hasMain = false;
        std::size_t i = 0;
        line_ = 1, lineStart_ = 0;
        // Tells whether something other than blanks has been seen on this line, as a '#' starts a
        // directive only when it comes first.
        bool lineHasCode = false;
        while (i < text_.size() && errors_ < kMaxErrors) {
            const char c = text_[i];
            if (c == '\n') {
                NewLine(i + 1);
                lineHasCode = false;
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < text_.size() && text_[i + 1] == '/') {
                // Stops on the newline rather than past it, so the main loop does the line
                // counting.
                while (i < text_.size() && text_[i] != '\n')
                    ++i;
                continue;
            }
            if (c == '/' && i + 1 < text_.size() && text_[i + 1] == '*') {
                const std::size_t line = line_, column = Column(i);
                i += 2;
                while (i < text_.size() && !(text_[i] == '*' && i + 1 < text_.size() && text_[i + 1] == '/')) {
                    if (text_[i] == '\n')
                        NewLine(i + 1);
                    ++i;
                }
                if (i >= text_.size()) {
                    // Reported where the comment opened, since the scan has by now reached the end
                    // of the text.
                    Error(line, column, "comment without its end");
                    break;
                }
                i += 2;
                continue;
            }
            // Comments are skipped before this test, so other bytes are allowed inside them. The
            // cast matters where char is signed, as bytes from 0x80 up would otherwise compare as
            // negative. A two-byte UTF-8 letter gives two errors.
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\0' ||
                (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\v' && c != '\f')) {
                Error(line_, Column(i), "character outside GLSL's set");
                ++i;
                continue;
            }
            if (c == '#' && !lineHasCode) {
                std::size_t j = i + 1;
                while (j < text_.size() && (text_[j] == ' ' || text_[j] == '\t'))
                    ++j;
                // j is at most the text's size, which compare accepts, so a '#' as the last
                // character is harmless. Blanks after the '#' are skipped, so "#  version" is
                // caught too.
                if (text_.compare(j, 7, "version") == 0)
                    Error(line_, Column(i), "#version is the device's to give");
            }
            if (c != ' ' && c != '\t' && c != '\r')
                lineHasCode = true;
            if (c == '(' || c == '[' || c == '{') {
                open.push_back({c, line_, Column(i)});
            } else if (c == ')' || c == ']' || c == '}') {
                const char want = c == ')' ? '(' : c == ']' ? '[' : '{';
                // A wrong closer leaves the stack as it is: "(]" reports the ']' at column 2 and,
                // after the loop, the '(' at column 1.
                if (open.empty() || open.back().c != want)
                    Error(line_, Column(i), std::string("'") + c + "' without its opening bracket");
                else
                    open.pop_back();
            } else if (IsIdentifierStart(c) && (i == 0 || !IsIdentifierChar(text_[i - 1]))) {
                // Takes the whole word at once, so "mainly" doesn't match; the test on the
                // character before keeps "2main" from matching as well.
                std::size_t j = i;
                while (j < text_.size() && IsIdentifierChar(text_[j]))
                    ++j;
                // An empty stack means file scope, so a call or a name inside brackets doesn't
                // count as the function.
                if (text_.compare(i, j - i, "main") == 0 && open.empty() && FollowedByParen(j))
                    hasMain = true;
                i = j;
                continue;
            }
            ++i;
        }
        for (const Open& o : open)
            Error(o.line, o.column, std::string("'") + o.c + "' without its closing bracket");
        // If the loop stopped at the error limit, Error drops this message, so text that wasn't
        // scanned to its end isn't blamed for lacking main.
        if (!hasMain)
            Error(line_, Column(text_.size()), "no function main");
        return messages_;
    }

private:
    static constexpr int kMaxErrors = 20;
    static bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
    bool FollowedByParen(std::size_t j) const
    {
        while (j < text_.size() && (text_[j] == ' ' || text_[j] == '\t' || text_[j] == '\r' || text_[j] == '\n'))
            ++j;
        return j < text_.size() && text_[j] == '(';
    }
    void NewLine(std::size_t start)
    {
        ++line_;
        lineStart_ = start;
    }
    // Columns count bytes from 1: with lineStart_ at 10, index 12 is column 3.
    std::size_t Column(std::size_t at) const { return at - lineStart_ + 1; }
    void Error(std::size_t line, std::size_t column, const std::string& what)
    {
        if (errors_++ >= kMaxErrors)
            return;
        // Two 20-digit numbers, 12 fixed characters and the NUL need 53 bytes, so the prefix
        // always fits.
        char where[64];
        std::snprintf(where, sizeof where, "(%zu,%zu): error: ", line, column);
        messages_ += where + what + "\n";
    }

    const std::string& text_;
    std::size_t line_ = 1, lineStart_ = 0;
    int errors_ = 0;
    std::string messages_;
};

class Compiler final : public IShaderCompiler {
public:
    void Slot0() override {}
    void Release() override
    {
        if (--refs_ == 0)
            delete this;
    }
    bool Compile(const void* source, std::size_t size, const char* entry, const char* profile, std::uint32_t,
                 IShaderCompilerBlob** code, IShaderCompilerBlob** errors) override
    {
        // Both results are cleared before anything can fail, so the caller never finds a stale
        // pointer in them.
        if (code)
            *code = nullptr;
        if (errors)
            *errors = nullptr;
        try {
            std::string failure;
            // Stays -1 unless entry and profile match; a match gives 0 for vertex or 1 for pixel,
            // which is also the stage byte of the program.
            int stage = -1;
            if (!entry || !profile)
                failure = "no entry point or profile\n";
            else if (std::strcmp(entry, "vs") == 0 &&
                     (std::strcmp(profile, "vs_2_0") == 0 || std::strcmp(profile, "vs_3_0") == 0))
                stage = 0;
            else if (std::strcmp(entry, "ps") == 0 &&
                     (std::strcmp(profile, "ps_2_0") == 0 || std::strcmp(profile, "ps_3_0") == 0))
                stage = 1;
            else
                failure = std::string("entry point ") + entry + " does not go with profile " + profile + "\n";
            std::string text;
            if (stage >= 0) {
                if (!source || size == 0) {
                    failure = "no source\n";
                } else {
                    // The text ends at its NUL; the length counts that NUL.
                    const char* bytes = static_cast<const char*>(source);
                    // strnlen never reads past size, even when the NUL is absent.
                    text.assign(bytes, strnlen(bytes, size));
                    // For "ab", sizes 2 and 3 pass, without and with the NUL, while 4 means that
                    // something follows it.
                    if (text.size() + 1 < size)
                        failure = "bytes after the text's end\n";
                    else
                        failure = Checker(text).Run();
                }
            }
            if (!failure.empty()) {
                if (errors) {
                    std::vector<unsigned char> bytes(failure.begin(), failure.end());
                    // The NUL lets the message be read as a C string; GetSize counts it.
                    bytes.push_back('\0');
                    *errors = new Blob(std::move(bytes));
                }
                return false;
            }
            // The device's shader program: tag, stage, three zero bytes, the GLSL text.
            std::vector<unsigned char> program = {'T', 'S', 'P', '1', static_cast<unsigned char>(stage), 0, 0, 0};
            // The text goes in without a NUL, so the blob is 8 bytes longer than the text.
            program.insert(program.end(), text.begin(), text.end());
            if (code)
                *code = new Blob(std::move(program));
            return code != nullptr;
        } catch (const std::bad_alloc&) {
            // Running out of memory becomes a plain false, so this exception doesn't cross the
            // interface; *errors stays null then.
            if (code && *code) {
                (*code)->Release();
                *code = nullptr;
            }
            return false;
        }
    }

private:
    ~Compiler() = default;
    std::atomic<int> refs_{1};
};

} // namespace

// Exported under its unmangled C name so that it can be looked up. The id must point to at least
// as many bytes as kShaderCompilerId holds. Null means either an unknown id or no memory;
// otherwise the caller owns one reference and gives it up with Release.
extern "C" __attribute__((visibility("default"))) IShaderCompiler* CreateInterface(const unsigned char* id)
{
    if (!id || std::memcmp(id, sealengine::kShaderCompilerId, sizeof sealengine::kShaderCompilerId) != 0)
        return nullptr;
    return new (std::nothrow) Compiler;
}
