// The assembler of README.md's text format. Each line is read into records
// (tables, blocks, instructions), and the image is written only once every
// line is in, so labels and names may be used before they are defined. Code
// is written first: its operands may still add strings, messages and file
// names. A fault throws and comes back as "line N: reason".
//
// Sections, each opened by its marker line "// [name]":
//   [tokens]     failures, stored texts, tokens, numbers and types
//   [records]    what a program holds: variables, functions, structs,
//                libraries, switches, initial values, instructions
//   [assembler]  the assembler's state
//   [statements] each line into the records; blocks opened and ended
//   [lookups]    structs, functions and labels by name; texts stored once
//   [operands]   an instruction's operand by its kind
//   [image]      the records written as the image's chunks
//   [debug]      the debug information beside the image
//   [entry]      Assemble
#include "tools/qinasm/assembler.h"
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include "platform/text/sjis.h"
#include "tools/common/text_numbers.h"
#include "tools/debuginfo/debug_info_writer.h"
#include "tools/debuginfo/group_file_writer.h"
#include "tools/qinasm/image_writer.h"
#include "vm/image/message_transform.h"
#include "vm/image/script_type.h"
#include "vm/instructions/instruction_table.h"

namespace qinasm {

// [tokens] Failures, stored texts, tokens, numbers and types.
namespace {

using kelp3vm::OperandKind;

// Thrown by Fail and caught in Assemble, which puts the line number in front of the message; the
// code that fails need not know its line.
struct Failure {
    std::string message;
};

// Marked noreturn so that lookups such as ParseType and StructIndex can end in a Fail without a
// return value.
[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

// Source text is UTF-8; images carry Shift-JIS.
std::string ToImageText(const std::string& utf8) { return platform::text::UTF8ToCP932(utf8); }

// A quoted token's text begins with its opening quote, so it must go through Unquote before use as
// a name. Token{text} makes a bare token, which is how the value part of options like crc=5 is
// parsed again.
struct Token {
    std::string text;
    bool quoted = false;
    std::size_t column = 0; // byte position in the source line
};

// Blanks and commas separate tokens. A quote opens a text only at the start of a token; inside a
// bare word it is an ordinary character. The line PUSH 5, 'a;b' ; note gives PUSH, 5 and the
// quoted a;b. No token comes out with empty text, so callers may read its first character.
std::vector<Token> Tokenize(const std::string& line)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        // Reached only between tokens, so these two characters are kept inside quotes. The
        // bare-word loop below stops at them too, and the next round ends up here.
        if (c == ';' || c == '#')
            break;
        Token token;
        token.column = i;
        if (c == '"' || c == '\'') {
            char quote = c;
            token.quoted = true;
            token.text.push_back(quote); // kept so raw items can tell "..." from '...'
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == quote) {
                    closed = true;
                    break;
                }
                // A backslash that is the line's last character is taken as it is, and the text
                // then fails as unterminated.
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    switch (e) {
                    case 'n': token.text.push_back('\n'); break;
                    case 't': token.text.push_back('\t'); break;
                    case '0': token.text.push_back('\0'); break;
                    case 'x': {
                        // Two characters must follow: \x41 adds the byte 0x41, an A. The byte
                        // joins the source text, so names and strings still pass through the
                        // conversion to Shift-JIS afterwards.
                        if (i + 2 > line.size())
                            Fail("bad \\x escape");
                        token.text.push_back(static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16)));
                        i += 2;
                        break;
                    }
                    // Another escaped character stands for itself, which is how a text holds its
                    // own quote or a backslash.
                    default: token.text.push_back(e);
                    }
                    continue;
                }
                token.text.push_back(d);
            }
            if (!closed)
                Fail("unterminated text");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ',' &&
                   line[i] != ';' && line[i] != '#')
                token.text.push_back(line[i++]);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// The closing quote was not stored by Tokenize, so only the first character has to go.
std::string Unquote(const Token& t) { return t.quoted ? t.text.substr(1) : t.text; }

// An empty result means "not a number" and is no failure: callers go on to try the text as a name.
std::optional<std::int64_t> ParseNumber(const std::string& text)
{
    std::int64_t value = 0;
    if (!textnumbers::ToInt64(text, value))
        return std::nullopt;
    return value;
}

std::int32_t ParseInt(const Token& t)
{
    if (t.quoted)
        Fail("number expected, got text");
    std::int32_t value = 0;
    if (!textnumbers::ToInt32Bits(t.text, value))
        Fail("bad number '" + t.text + "'");
    return value;
}

float ParseFloat(const Token& t)
{
    float f = 0;
    if (t.quoted || !textnumbers::ToFloat(t.text, f))
        Fail("bad float '" + t.text + "'");
    return f;
}

// The struct's name stays as written, in UTF-8, until StructIndex looks it up while the image is
// built. That lets a type name a struct defined further down.
struct TypeSpec {
    std::int32_t code = 0;
    std::string structName; // for the struct forms
};

TypeSpec ParseType(const std::string& text)
{
    static const std::map<std::string, std::int32_t> plain = {
        {"void", 0},
        {"int", 10},
        {"float", 11},
        {"string", 12},
        {"array_int", 14},
        {"array_float", 15},
        {"array_string", 16},
        {"ref_int", 18},
        {"ref_float", 19},
        {"ref_string", 20},
        {"ref_array_int", 22},
        {"ref_array_float", 23},
        {"ref_array_string", 24},
        {"functype", 27},
        {"array_functype", 30},
        {"ref_functype", 31},
        {"ref_array_functype", 32},
        {"bool", 47},
        {"array_bool", 50},
        {"ref_bool", 51},
        {"ref_array_bool", 52},
        {"delegate", 63},
        {"array_delegate", 66},
        {"ref_delegate", 67},
        {"ref_array_delegate", 68},
    };
    static const std::map<std::string, std::int32_t> withStruct = {
        {"struct", 13},
        {"array_struct", 17},
        {"ref_struct", 21},
        {"ref_array_struct", 25},
    };
    if (auto it = plain.find(text); it != plain.end())
        return {it->second, {}};
    std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        auto it = withStruct.find(text.substr(0, colon));
        // The part after the colon must not be empty: array_struct:Item gives code 17 and the name
        // Item, while array_struct: falls through and ends as an unknown type.
        if (it != withStruct.end() && colon + 1 < text.size())
            return {it->second, text.substr(colon + 1)};
    }
    // A bare code is accepted too, so types without a word in the tables can still be written;
    // they carry no struct name.
    if (auto v = ParseNumber(text))
        return {static_cast<std::int32_t>(*v), {}};
    Fail("unknown type '" + text + "'");
}

// [records] What a program holds: variables, functions, structs, libraries, switches,
// initial values, instructions.
struct Var {
    std::string name;
    TypeSpec type;
    std::int32_t rank = 0;
    std::string group; // globals
};

// Shared by functions, functypes and delegates; scenario, crc and address are set for functions
// alone. The variables hold the arguments first and the locals after them, and argumentCount marks
// the border. A variable's position in the list is its slot number.
struct Func {
    std::string name;
    TypeSpec returnType;
    std::int32_t scenario = 0;
    std::int32_t crc = 0;
    std::int32_t address = 0;
    std::int32_t argumentCount = 0;
    std::vector<Var> variables;
    int line = 0;
};

// Constructor and destructor are names or numbers of functions, looked up in Build, so those
// functions may come later in the source.
struct Struct {
    std::string name, constructor, destructor;
    std::vector<Var> members;
    int line = 0;
};

struct HllFunc {
    std::string name;
    TypeSpec returnType;
    std::vector<TypeSpec> arguments;
};

struct Library {
    std::string name;
    std::vector<HllFunc> functions;
};

// The value stays a token because a quoted one becomes an index into the string table, which is
// settled only in Build.
struct Case {
    Token value;
    std::string label;
};

struct Switch {
    std::string name;
    std::int32_t caseType = 2;
    std::string defaultLabel;
    std::vector<Case> cases;
};

// Holds the global's index in globals_; the type that decides how the value is read is taken from
// there in Build.
struct Initial {
    std::size_t global;
    Token value;
};

// Operands stay tokens until Build, when all labels, functions and tables are known. The line is
// kept for error messages and the debug information, the function for finding its variables by
// name.
struct Instruction {
    int opcode;
    std::vector<Token> operands;
    int line;
    int function; // -1 outside every function
};

// [assembler] The assembler's state.
class CAssembler {
public:
    // The calls have an order: Line for each source line, then Finish, then Build, and BuildDebug
    // after that, since it reads what Build recorded.
    void Line(int number, const std::vector<Token>& tokens);
    void Finish();
    std::vector<unsigned char> Build();
    // After Build: the debug information of the program, its source as one file.
    std::vector<unsigned char> BuildDebug(const std::string& source, const std::string& sourceName);
    // The variable watch's group file: every global, in a folder named after its group.
    std::vector<unsigned char> BuildGroups(const std::string& sourceName) const;
    std::int32_t Key() const { return key_.value_or(0); }
    int CurrentLine() const { return line_; }

private:
    // One block is open at a time and blocks do not nest; the same "end" closes whichever it is.
    enum class Block { None, Struct, Library, Switch, Function, FuncType, Delegate };

    Var ReadVar(const std::vector<Token>& t, std::size_t first);
    std::int32_t StructIndex(const TypeSpec& type) const;
    std::int32_t FunctionIndex(const Token& t) const;
    std::int32_t LabelAddress(const std::string& label) const;
    std::int32_t AddText(std::vector<std::string>& list, const std::string& text);
    // The library argument carries the index found for a Library operand over to a LibraryFunction
    // operand later in the same instruction.
    std::int32_t Operand(const Instruction& ins, OperandKind kind, const Token& t, std::int32_t& library);
    void WriteVar(CImageWriter& w, const Var& v, bool group);
    void WriteFuncType(CImageWriter& w, const Func& f);

    Block block_ = Block::None;
    int currentFunction_ = -1;
    // The size the code will have when written, counted while reading. Labels and functions take
    // their addresses from it, so it must grow by exactly the bytes Build emits.
    std::int32_t codeSize_ = 0;
    // Zero means that no source line applies, and the error text then has no line number.
    int line_ = 0;

    // An empty optional leaves its chunk out of the image. The version starts as 6 and becomes
    // empty through "version none".
    std::optional<std::int32_t> version_ = 6, key_, gameVersion_;
    std::optional<Token> main_, msgf_, ojmp_;
    std::vector<Func> functions_, funcTypes_, delegates_;
    std::vector<Struct> structs_;
    std::vector<Var> globals_;
    std::vector<Initial> initials_;
    std::vector<Library> libraries_;
    std::vector<Switch> switches_;
    std::vector<std::string> strings_, messages_, files_, groups_;
    // One table for the whole program: two functions cannot use the same label name.
    std::map<std::string, std::int32_t> labels_;
    std::vector<Instruction> code_;
    std::vector<std::pair<std::string, CImageWriter>> raws_;
    // Filled by Build for the debug information.
    std::vector<std::int32_t> instructionOffsets_;
    // Points into code_ and its operand tokens, so code_ must not change between Build and
    // BuildDebug.
    struct NamedOperand {
        const Instruction* instruction;
        const Token* token;
        bool global;
        std::int32_t slot;
    };
    std::vector<NamedOperand> namedOperands_;
};

// [statements] Each line into the records; blocks opened and ended.
Var CAssembler::ReadVar(const std::vector<Token>& t, std::size_t first)
{
    // The argument first is the position of the type. In "member array_int items 2" it is 1, the
    // name follows at 2, and the optional rank is read from 3.
    if (t.size() < first + 2)
        Fail("expected: type name [rank]");
    Var v;
    v.type = ParseType(t[first].text);
    v.name = ToImageText(Unquote(t[first + 1]));
    if (t.size() > first + 2)
        v.rank = ParseInt(t[first + 2]);
    return v;
}

// The word end is tried first, then the open block decides what the line may hold, and only
// outside blocks do the directives further down apply. An open block returns or fails inside the
// switch, so its lines do not reach them.
void CAssembler::Line(int number, const std::vector<Token>& t)
{
    line_ = number;
    if (t.empty())
        return;
    const std::string& word = t[0].text;
    // The count includes the word itself: need(3) asks for two operands. It sets a minimum and
    // does not object to more.
    auto need = [&](std::size_t n) {
        if (t.size() < n)
            Fail("'" + word + "' needs " + std::to_string(n - 1) + " operand(s)");
    };

    if (word == "end") {
        if (block_ == Block::None)
            Fail("'end' outside a block");
        block_ = Block::None;
        currentFunction_ = -1;
        return;
    }

    switch (block_) {
    case Block::Struct:
        if (word != "member")
            Fail("expected 'member' or 'end'");
        structs_.back().members.push_back(ReadVar(t, 1));
        return;
    case Block::Library: {
        if (word != "function")
            Fail("expected 'function' or 'end'");
        need(3);
        HllFunc f;
        f.returnType = ParseType(t[1].text);
        f.name = ToImageText(Unquote(t[2]));
        // Arguments are given as types alone; Build makes up their names.
        for (std::size_t i = 3; i < t.size(); ++i)
            f.arguments.push_back(ParseType(t[i].text));
        libraries_.back().functions.push_back(std::move(f));
        return;
    }
    case Block::Switch:
        if (word != "case")
            Fail("expected 'case' or 'end'");
        need(3);
        switches_.back().cases.push_back({t[1], t[2].text});
        return;
    case Block::FuncType:
    case Block::Delegate: {
        Func& f = block_ == Block::FuncType ? funcTypes_.back() : delegates_.back();
        if (word == "arg") {
            // The two numbers agree only while no local has been read. After two arguments and a
            // local they are 2 and 3, and a further argument fails.
            if (f.argumentCount != static_cast<std::int32_t>(f.variables.size()))
                Fail("arguments come before locals");
            f.variables.push_back(ReadVar(t, 1));
            ++f.argumentCount;
        } else if (word == "local") {
            f.variables.push_back(ReadVar(t, 1));
        } else {
            Fail("expected 'arg', 'local' or 'end'");
        }
        return;
    }
    case Block::Function: {
        Func& f = functions_[currentFunction_];
        if (word == "arg" || word == "local") {
            if (word == "arg" && f.argumentCount != static_cast<std::int32_t>(f.variables.size()))
                Fail("arguments come before locals");
            f.variables.push_back(ReadVar(t, 1));
            if (word == "arg")
                ++f.argumentCount;
            return;
        }
        // A label is a lone bare word ending in a colon. It emits nothing and takes the current
        // code size, which is the address of the next instruction.
        if (t.size() == 1 && !t[0].quoted && word.size() > 1 && word.back() == ':') {
            std::string label = word.substr(0, word.size() - 1);
            if (!labels_.emplace(label, codeSize_).second)
                Fail("label '" + label + "' defined twice");
            return;
        }
        int opcode = kelp3vm::FindOpcode(word);
        if (opcode < 0) {
            // Raw opcode numbers reach undefined instructions too.
            auto v = ParseNumber(word);
            // The opcode is written as a 16-bit word, hence the upper limit.
            if (!v || *v < 0 || *v > 0xFFFF)
                Fail("unknown instruction '" + word + "'");
            opcode = static_cast<int>(*v);
        }
        const kelp3vm::InstructionInfo& info = kelp3vm::GetInstructionInfo(static_cast<unsigned>(opcode));
        // An undefined instruction has no known operand count, so the line decides it, and Build
        // writes those operands as plain integers.
        std::size_t operands = info.Defined() ? info.operandCount : t.size() - 1;
        if (t.size() - 1 != operands)
            Fail("'" + word + "' takes " + std::to_string(operands) + " operand(s)");
        code_.push_back({opcode, std::vector<Token>(t.begin() + 1, t.end()), number, currentFunction_});
        // Two bytes for the opcode and four for an operand: an instruction with two operands takes
        // 10. This has to match the Short and Int calls in Build, or labels would point beside
        // their instructions.
        codeSize_ += 2 + 4 * static_cast<std::int32_t>(operands);
        return;
    }
    case Block::None: break;
    }

    if (word == "version") {
        need(2);
        if (t[1].text == "none")
            version_.reset();
        else
            version_ = ParseInt(t[1]);
    } else if (word == "key") {
        need(2);
        key_ = ParseInt(t[1]);
    } else if (word == "gameversion") {
        need(2);
        gameVersion_ = ParseInt(t[1]);
    } else if (word == "main") {
        need(2);
        // Kept as a token and looked up in Build, so the function may be defined later. The same
        // holds for msgf and ojmp.
        main_ = t[1];
    } else if (word == "msgf") {
        need(2);
        msgf_ = t[1];
    } else if (word == "ojmp") {
        need(2);
        ojmp_ = t[1];
    } else if (word == "string") {
        need(2);
        // Listed texts are added without a search for equal ones, so their index is their order in
        // the source. All lines are read before Build adds operand texts: after two string lines,
        // the first new text gets index 2.
        strings_.push_back(ToImageText(Unquote(t[1])));
    } else if (word == "message") {
        need(2);
        messages_.push_back(ToImageText(Unquote(t[1])));
    } else if (word == "file") {
        need(2);
        files_.push_back(ToImageText(Unquote(t[1])));
    } else if (word == "group") {
        need(2);
        groups_.push_back(ToImageText(Unquote(t[1])));
    } else if (word == "struct") {
        need(2);
        Struct s;
        s.name = ToImageText(Unquote(t[1]));
        s.line = number;
        for (std::size_t i = 2; i < t.size(); ++i) {
            // The call rfind(prefix, 0) == 0 tests whether the text starts with the prefix. An
            // option is one bare token, so its value cannot contain blanks or commas.
            if (t[i].text.rfind("ctor=", 0) == 0)
                s.constructor = t[i].text.substr(5);
            else if (t[i].text.rfind("dtor=", 0) == 0)
                s.destructor = t[i].text.substr(5);
            else
                Fail("unknown struct option '" + t[i].text + "'");
        }
        structs_.push_back(std::move(s));
        block_ = Block::Struct;
    } else if (word == "global") {
        need(3);
        Var v;
        v.type = ParseType(t[1].text);
        v.name = ToImageText(Unquote(t[2]));
        std::size_t i = 3;
        // The options have a fixed order, rank, group, then the value, with the equals sign as a
        // token of its own: global int count rank=1 group=Main = 5.
        if (i < t.size() && t[i].text.rfind("rank=", 0) == 0)
            v.rank = ParseInt(Token{t[i++].text.substr(5)});
        if (i < t.size() && t[i].text.rfind("group=", 0) == 0)
            v.group = t[i++].text.substr(6);
        if (i < t.size() && t[i].text == "=") {
            if (i + 1 >= t.size())
                Fail("initial value missing");
            // The global is added below, so the present size of globals_ is the index it is about
            // to get.
            initials_.push_back({globals_.size(), t[i + 1]});
            i += 2;
        }
        // Whatever is left is an unknown option, one out of order, or text after the value.
        if (i != t.size())
            Fail("expected: global type name [rank=N] [group=G] [= value]");
        globals_.push_back(std::move(v));
    } else if (word == "library") {
        need(2);
        libraries_.push_back({ToImageText(Unquote(t[1])), {}});
        block_ = Block::Library;
    } else if (word == "switch") {
        need(3);
        Switch s;
        s.name = t[1].text;
        if (t[2].text == "int")
            s.caseType = 2;
        else if (t[2].text == "string")
            s.caseType = 4;
        else
            s.caseType = ParseInt(t[2]);
        for (std::size_t i = 3; i < t.size(); ++i) {
            if (t[i].text.rfind("default=", 0) == 0)
                s.defaultLabel = t[i].text.substr(8);
            else
                Fail("unknown switch option '" + t[i].text + "'");
        }
        switches_.push_back(std::move(s));
        block_ = Block::Switch;
    } else if (word == "func" || word == "functype" || word == "delegate") {
        need(3);
        Func f;
        f.name = ToImageText(Unquote(t[1]));
        f.returnType = ParseType(t[2].text);
        f.line = number;
        for (std::size_t i = 3; i < t.size(); ++i) {
            if (word == "func" && t[i].text == "scenario")
                f.scenario = 1;
            else if (word == "func" && t[i].text.rfind("crc=", 0) == 0)
                f.crc = ParseInt(Token{t[i].text.substr(4)});
            else
                Fail("unknown option '" + t[i].text + "'");
        }
        if (word == "func") {
            // The function starts where the code has got to: after instructions of 6 and 2 bytes
            // its address is 8.
            f.address = codeSize_;
            functions_.push_back(std::move(f));
            currentFunction_ = static_cast<int>(functions_.size()) - 1;
            block_ = Block::Function;
        } else if (word == "functype") {
            funcTypes_.push_back(std::move(f));
            block_ = Block::FuncType;
        } else {
            delegates_.push_back(std::move(f));
            block_ = Block::Delegate;
        }
    } else if (word == "raw") {
        need(2);
        std::string tag = Unquote(t[1]);
        // Without a tag the bytes are added right after the chunk before them, so one chunk can be
        // spread over several raw lines.
        if (tag != "-" && tag.size() != 4)
            Fail("a raw tag has 4 characters, or '-' for none");
        CImageWriter w;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const std::string& item = t[i].text;
            // The form of an item picks its encoding: double quotes go through String, single
            // quotes through Bytes, b: gives one byte, f: a float, and the rest must be an
            // integer. Quoted items are not converted to Shift-JIS, so their bytes go out as the
            // source and its escapes give them.
            if (t[i].quoted && item[0] == '"')
                w.String(item.substr(1));
            else if (t[i].quoted)
                w.Bytes(item.substr(1));
            else if (item.size() > 2 && item[0] == 'b' && item[1] == ':')
                w.Byte(static_cast<unsigned char>(ParseInt(Token{item.substr(2)})));
            else if (item.size() > 2 && item[0] == 'f' && item[1] == ':')
                w.Float(ParseFloat(Token{item.substr(2)}));
            else
                w.Int(ParseInt(t[i]));
        }
        raws_.emplace_back(tag, std::move(w));
    } else {
        Fail("unknown directive '" + word + "'");
    }
}

// Called after the last line. The current line is still that one, so the message names the end of
// the source and not where the block was opened.
void CAssembler::Finish()
{
    if (block_ != Block::None)
        Fail("missing 'end'");
}

// [lookups] Structs, functions and labels by name; texts stored once.
std::int32_t CAssembler::StructIndex(const TypeSpec& type) const
{
    // A type without a struct is stored with index -1.
    if (type.structName.empty())
        return -1;
    for (std::size_t i = 0; i < structs_.size(); ++i)
        if (structs_[i].name == ToImageText(type.structName))
            return static_cast<std::int32_t>(i);
    Fail("unknown struct '" + type.structName + "'");
}

std::int32_t CAssembler::FunctionIndex(const Token& t) const
{
    // A bare number is used as the index without a check against the table. A function whose name
    // is a number can be reached by quoting it.
    if (auto v = ParseNumber(t.text); v && !t.quoted)
        return static_cast<std::int32_t>(*v);
    std::string name = ToImageText(Unquote(t));
    for (std::size_t i = 0; i < functions_.size(); ++i)
        if (functions_[i].name == name)
            return static_cast<std::int32_t>(i);
    Fail("unknown function '" + t.text + "'");
}

std::int32_t CAssembler::LabelAddress(const std::string& label) const
{
    // A number is taken as a byte address in the code, ahead of any label spelled the same way.
    if (auto v = ParseNumber(label))
        return static_cast<std::int32_t>(*v);
    auto it = labels_.find(label);
    if (it == labels_.end())
        Fail("unknown label '" + label + "'");
    return it->second;
}

// Texts are only appended, so indices already written into the code stay right. The search gives
// equal texts one index.
std::int32_t CAssembler::AddText(std::vector<std::string>& list, const std::string& text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text)
            return static_cast<std::int32_t>(i);
    list.push_back(text);
    return static_cast<std::int32_t>(list.size()) - 1;
}

// [operands] An instruction's operand by its kind.
std::int32_t CAssembler::Operand(const Instruction& ins, OperandKind kind, const Token& t, std::int32_t& library)
{
    auto number = [&]() -> std::optional<std::int32_t> {
        if (t.quoted)
            return std::nullopt;
        auto v = ParseNumber(t.text);
        if (!v)
            return std::nullopt;
        // Going through the unsigned type keeps the low 32 bits, so 4294967295 becomes -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    };
    // The index is the position in the list; with two equal names the first one wins.
    auto byName = [&](auto& list, const char* what) -> std::int32_t {
        if (auto v = number())
            return *v;
        std::string name = ToImageText(Unquote(t));
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return static_cast<std::int32_t>(i);
        Fail(std::string("unknown ") + what + " '" + t.text + "'");
    };
    switch (kind) {
    // The operand field is four bytes wide whatever its kind, so the float's bit pattern is
    // carried as an integer: 1.0 becomes 0x3F800000.
    case OperandKind::Float: {
        float f = ParseFloat(t);
        std::int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    case OperandKind::Offset: return LabelAddress(t.text);
    case OperandKind::Function: return FunctionIndex(t);
    case OperandKind::Struct: return byName(structs_, "struct");
    case OperandKind::Table: return byName(switches_, "switch");
    case OperandKind::DelegateType: return byName(delegates_, "delegate");
    // Assigns and returns at once, so the operands after this one know the library, whether it was
    // given by name or by number.
    case OperandKind::Library: return library = byName(libraries_, "library");
    case OperandKind::LibraryFunction: {
        if (auto v = number())
            return *v;
        // A library given as a number has not been checked yet, and the line below indexes with
        // it. The value -1 means that no Library operand came first.
        if (library < 0 || library >= static_cast<std::int32_t>(libraries_.size()))
            Fail("library function without its library");
        return byName(libraries_[library].functions, "library function");
    }
    case OperandKind::String:
        // A quoted operand is the text itself and is stored if new; a bare one must be the number
        // of a text in the table.
        if (t.quoted)
            return AddText(strings_, ToImageText(Unquote(t)));
        return ParseInt(t);
    case OperandKind::Message:
        if (t.quoted)
            return AddText(messages_, ToImageText(Unquote(t)));
        return ParseInt(t);
    case OperandKind::File:
        if (t.quoted)
            return AddText(files_, ToImageText(Unquote(t)));
        return ParseInt(t);
    // The function's own variables are searched before the globals, so a local hides a global of
    // the same name. With variables a and b and a global b, the operand b gives slot 1 and g:b the
    // global's index. A numeric slot returns at once and is not noted for the debug information.
    case OperandKind::Slot: {
        if (auto v = number())
            return *v;
        std::string name = t.text;
        bool globalOnly = name.rfind("g:", 0) == 0, localOnly = name.rfind("l:", 0) == 0;
        if (globalOnly || localOnly)
            name = name.substr(2);
        name = ToImageText(name);
        // The g: prefix skips this search, and l: skips the one over the globals.
        if (!globalOnly && ins.function >= 0) {
            const auto& vars = functions_[ins.function].variables;
            for (std::size_t k = 0; k < vars.size(); ++k)
                if (vars[k].name == name) {
                    namedOperands_.push_back({&ins, &t, false, static_cast<std::int32_t>(k)});
                    return static_cast<std::int32_t>(k);
                }
        }
        if (!localOnly)
            for (std::size_t k = 0; k < globals_.size(); ++k)
                if (globals_[k].name == name) {
                    namedOperands_.push_back({&ins, &t, true, static_cast<std::int32_t>(k)});
                    return static_cast<std::int32_t>(k);
                }
        Fail("unknown variable '" + t.text + "'");
    }
    default: return ParseInt(t);
    }
}

// [image] The records written as the image's chunks.
void CAssembler::WriteVar(CImageWriter& w, const Var& v, bool group)
{
    // A struct name that cannot be found fails here, which is where types in variables are first
    // checked.
    w.String(v.name).Int(v.type.code).Int(StructIndex(v.type)).Int(v.rank);
    if (group) {
        // A global without a group gets -1. A group that is named must have its own group line,
        // though that line may come after the global.
        std::int32_t index = -1;
        for (std::size_t i = 0; i < groups_.size(); ++i)
            if (!v.group.empty() && groups_[i] == ToImageText(v.group))
                index = static_cast<std::int32_t>(i);
        if (!v.group.empty() && index < 0)
            Fail("unknown group '" + v.group + "'");
        w.Int(index);
    }
}

void CAssembler::WriteFuncType(CImageWriter& w, const Func& f)
{
    // The argument count comes before the count of all variables, arguments included: two
    // arguments and one local give 2 and 3.
    w.String(f.name).Int(f.returnType.code).Int(StructIndex(f.returnType)).Int(f.argumentCount);
    w.Int(static_cast<std::int32_t>(f.variables.size()));
    for (const Var& v : f.variables)
        WriteVar(w, v, false);
}

std::vector<unsigned char> CAssembler::Build()
{
    // Code first: its operands may add strings, messages and file names.
    CImageWriter code;
    // Operand appends to namedOperands_, so both lists start empty here to describe this run
    // alone.
    instructionOffsets_.clear();
    namedOperands_.clear();
    for (const Instruction& ins : code_) {
        // Lets a fault in an operand name its instruction's line, although all lines have been
        // read by now.
        line_ = ins.line;
        // Taken before the opcode is written, so it is the instruction's own start. The list runs
        // parallel to code_, which BuildDebug relies on.
        instructionOffsets_.push_back(static_cast<std::int32_t>(code.Size()));
        const kelp3vm::InstructionInfo& info = kelp3vm::GetInstructionInfo(static_cast<unsigned>(ins.opcode));
        code.Short(static_cast<std::uint16_t>(ins.opcode));
        // Starts at -1 for each instruction, so a library cannot carry over from the one before.
        std::int32_t library = -1;
        for (std::size_t i = 0; i < ins.operands.size(); ++i) {
            OperandKind kind = info.Defined() ? info.operands[i] : OperandKind::Int;
            code.Int(Operand(ins, kind, ins.operands[i], library));
        }
    }
    // The tables below do not keep track of lines, so their faults are reported without a line
    // number.
    line_ = 0;

    CImageWriter body;
    if (version_)
        body.Tag("VERS").Int(*version_);
    if (key_)
        body.Tag("KEYC").Int(*key_);
    if (gameVersion_)
        body.Tag("GVER").Int(*gameVersion_);
    if (code.Size() > 0)
        body.Tag("CODE").Int(static_cast<std::int32_t>(code.Size())).Append(code);
    if (!functions_.empty()) {
        body.Tag("FUNC").Int(static_cast<std::int32_t>(functions_.size()));
        for (const Func& f : functions_) {
            body.Int(f.address).String(f.name).Int(f.scenario).Int(f.returnType.code).Int(StructIndex(f.returnType));
            body.Int(f.argumentCount).Int(static_cast<std::int32_t>(f.variables.size())).Int(f.crc);
            for (const Var& v : f.variables)
                WriteVar(body, v, false);
        }
    }
    // Functypes and delegates share one record layout, and an empty table leaves out its chunk.
    for (auto [tag, list] : {std::pair{"FNCT", &funcTypes_}, std::pair{"DELG", &delegates_}}) {
        if (list->empty())
            continue;
        body.Tag(tag).Int(0).Int(static_cast<std::int32_t>(list->size()));
        for (const Func& f : *list)
            WriteFuncType(body, f);
    }
    if (!structs_.empty()) {
        body.Tag("STRT").Int(static_cast<std::int32_t>(structs_.size()));
        for (const Struct& s : structs_) {
            body.String(s.name);
            // The stored text goes through FunctionIndex as a bare token, so a function number
            // works as well as a name.
            body.Int(s.constructor.empty() ? -1 : FunctionIndex(Token{s.constructor}));
            body.Int(s.destructor.empty() ? -1 : FunctionIndex(Token{s.destructor}));
            body.Int(static_cast<std::int32_t>(s.members.size()));
            for (const Var& v : s.members)
                WriteVar(body, v, false);
        }
    }
    if (!groups_.empty()) {
        body.Tag("OBJG").Int(static_cast<std::int32_t>(groups_.size()));
        for (const std::string& g : groups_)
            body.String(g);
    }
    if (!globals_.empty()) {
        body.Tag("GLOB").Int(static_cast<std::int32_t>(globals_.size()));
        // The group index is part of the record from version 5 on. Without a version it is left
        // out, as the reader could not tell that it is there.
        for (const Var& v : globals_)
            WriteVar(body, v, version_.has_value() && *version_ >= 5);
    }
    if (!initials_.empty()) {
        body.Tag("GSET").Int(static_cast<std::int32_t>(initials_.size()));
        for (const Initial& init : initials_) {
            // The declared type decides how the value is read and stored: float and string have
            // their own forms, and all other types take an integer.
            std::int32_t type = globals_[init.global].type.code;
            body.Int(static_cast<std::int32_t>(init.global)).Int(type);
            if (type == kelp3vm::TYPE_FLOAT)
                body.Float(ParseFloat(init.value));
            else if (type == kelp3vm::TYPE_STRING)
                body.String(ToImageText(Unquote(init.value)));
            else
                body.Int(ParseInt(init.value));
        }
    }
    if (!libraries_.empty()) {
        body.Tag("HLL0").Int(static_cast<std::int32_t>(libraries_.size()));
        for (const Library& lib : libraries_) {
            body.String(lib.name).Int(static_cast<std::int32_t>(lib.functions.size()));
            for (const HllFunc& f : lib.functions) {
                body.String(f.name).Int(f.returnType.code).Int(static_cast<std::int32_t>(f.arguments.size()));
                // The source gives no argument names, so they are numbered a0, a1 and so on.
                for (std::size_t i = 0; i < f.arguments.size(); ++i)
                    body.String("a" + std::to_string(i)).Int(f.arguments[i].code);
            }
        }
    }
    if (!switches_.empty()) {
        body.Tag("SWI0").Int(static_cast<std::int32_t>(switches_.size()));
        for (const Switch& s : switches_) {
            // A switch without a default stores -1 in place of an address.
            body.Int(s.caseType).Int(s.defaultLabel.empty() ? -1 : LabelAddress(s.defaultLabel));
            body.Int(static_cast<std::int32_t>(s.cases.size()));
            for (const Case& c : s.cases) {
                // A quoted case value may add a new text, so the switches have to be written
                // before the string table below.
                std::int32_t value =
                    c.value.quoted ? AddText(strings_, ToImageText(Unquote(c.value))) : ParseInt(c.value);
                body.Int(value).Int(LabelAddress(c.label));
            }
        }
    }
    // Written after the code and the switches, which both add texts; an earlier place would miss
    // those while their indices were already in use.
    if (!strings_.empty()) {
        body.Tag("STR0").Int(static_cast<std::int32_t>(strings_.size()));
        for (const std::string& s : strings_)
            body.String(s);
    }
    if (!messages_.empty()) {
        body.Tag("MSG1").Int(static_cast<std::int32_t>(messages_.size())).Int(0);
        for (const std::string& m : messages_) {
            // The length written is that of the scrambled bytes, which follow it directly.
            std::string stored = kelp3vm::ScrambleMessage(m);
            body.Int(static_cast<std::int32_t>(stored.size())).Bytes(stored);
        }
    }
    if (!files_.empty()) {
        body.Tag("FNAM").Int(static_cast<std::int32_t>(files_.size()));
        for (const std::string& f : files_)
            body.String(f);
    }
    if (main_)
        body.Tag("MAIN").Int(FunctionIndex(*main_));
    if (msgf_)
        body.Tag("MSGF").Int(FunctionIndex(*msgf_));
    if (ojmp_)
        body.Tag("OJMP").Int(FunctionIndex(*ojmp_));
    // Raw chunks come after all others, in source order.
    for (const auto& [tag, bytes] : raws_) {
        if (tag != "-")
            body.Tag(tag.c_str());
        body.Append(bytes);
    }
    return PackImage(body.Data());
}

// [debug] The debug information: the source as one file, each line's first
// instruction, the functions and structs, and the named slot operands.
namespace {

// Half-width columns up to a byte of a Shift-JIS line: a tab to the next multiple of 4.
std::int32_t DisplayColumn(const std::string& line)
{
    // For "ab", a tab and "c" the column goes 2, 4, 5. A two-byte character counts two columns; a
    // lead byte with nothing after it counts as one.
    std::int32_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\t')
            column = (column / 4 + 1) * 4;
        else if (platform::text::IsSjisLeadByte(c) && i + 1 < line.size()) {
            column += 2;
            ++i;
        } else
            ++column;
    }
    return column;
}

} // namespace

// Needs the same source that was fed to Line, because the stored line numbers index its lines, and
// needs Build to have run for the offsets and the named operands.
std::vector<unsigned char> CAssembler::BuildDebug(const std::string& source, const std::string& sourceName)
{
    debuginfo::DebugInfo info;
    const std::string file = ToImageText(sourceName);
    std::vector<std::string> lines; // UTF-8, split as the debugger splits the stored text
    {
        std::size_t start = 0;
        // Gives one line more than there are line feeds, so a source ending in a line feed has an
        // empty last line here.
        for (;;) {
            const std::size_t lf = source.find('\n', start);
            lines.push_back(source.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
            if (lf == std::string::npos)
                break;
            start = lf + 1;
        }
    }
    // Lines without an instruction keep -1. Instruction lines count from 1 and the map from 0,
    // hence the subtraction below.
    std::vector<std::int32_t> map(lines.size(), -1);
    for (std::size_t i = 0; i < code_.size(); ++i) {
        const std::size_t line = static_cast<std::size_t>(code_[i].line - 1);
        if (line < map.size() && map[line] < 0)
            map[line] = instructionOffsets_[i];
    }
    info.maps.push_back(std::move(map));
    info.files.push_back({file, ToImageText(source)});

    // Names were converted to Shift-JIS when read, but struct names in types are still UTF-8, so
    // only those are converted here.
    auto record = [&](const Func& f, std::int32_t address) {
        debuginfo::Function r;
        r.kept1 = address;
        r.name = f.name;
        r.returnType = f.returnType.code;
        r.returnStruct = ToImageText(f.returnType.structName);
        for (std::int32_t a = 0; a < f.argumentCount && a < static_cast<std::int32_t>(f.variables.size()); ++a) {
            const Var& v = f.variables[static_cast<std::size_t>(a)];
            r.params.push_back({v.type.code, v.rank, ToImageText(v.type.structName), v.name});
        }
        r.file = file;
        r.line = f.line;
        return r;
    };
    for (const Func& f : functions_)
        info.functions.push_back(record(f, f.address));
    for (const Struct& s : structs_) {
        debuginfo::Struct r{s.name, file, s.line, {}};
        // Methods are recognised by name: the struct Item takes Item@Init but not ItemList@Init,
        // thanks to the @ in the prefix. They are listed here as well as among the functions.
        const std::string prefix = s.name + "@";
        for (const Func& f : functions_)
            if (f.name.compare(0, prefix.size(), prefix) == 0)
                r.members.push_back(record(f, f.address));
        info.structs.push_back(std::move(r));
    }

    std::vector<debuginfo::VarSource> sources;
    for (const NamedOperand& n : namedOperands_) {
        const Instruction& ins = *n.instruction;
        const std::string& line = lines[static_cast<std::size_t>(ins.line - 1)];
        std::size_t column = n.token->column;
        // Steps over the prefix so that the marked range covers the name alone: for g:hp at byte 5
        // it starts at 7.
        if (n.token->text.rfind("g:", 0) == 0 || n.token->text.rfind("l:", 0) == 0)
            column += 2;
        // The token's column counts UTF-8 bytes, so the line is cut first and converted
        // afterwards; display columns are counted on the Shift-JIS text.
        const std::string before = ToImageText(line.substr(0, column));
        const Var& v = n.global
            ? globals_[static_cast<std::size_t>(n.slot)]
            : functions_[static_cast<std::size_t>(ins.function)].variables[static_cast<std::size_t>(n.slot)];
        debuginfo::VarSource r;
        r.kind = n.global ? 0 : 1;
        r.name = v.name;
        // Counted from 0 here, unlike the line of a function or struct, which keeps the source's
        // count from 1.
        r.line = ins.line - 1;
        r.start = DisplayColumn(before);
        // The end lies just past the name: hp at column 6 gives 6 and 8.
        r.end = DisplayColumn(before + v.name);
        r.index = n.slot;
        r.type = v.type.code;
        r.typeName = ToImageText(v.type.structName);
        r.function = n.global ? -1 : ins.function;
        sources.push_back(std::move(r));
    }
    info.varLists.push_back(std::move(sources));
    return debuginfo::MakeFile(Key(), info);
}

std::vector<unsigned char> CAssembler::BuildGroups(const std::string& sourceName) const
{
    // The watch takes a global's group from the folder between the path's first
    // and second backslash: ".\Title\demo.qasm" is in "Title", ".\demo.qasm"
    // (no group=) in the root group. Every global is listed: the watch shows
    // none that its group file leaves out.
    const std::string file = ToImageText(sourceName);
    std::vector<debuginfo::GroupRecord> records;
    for (const Var& v : globals_)
        records.push_back({v.name, v.group.empty() ? ".\\" + file : ".\\" + ToImageText(v.group) + "\\" + file});
    return debuginfo::MakeGroupFile(records);
}

} // namespace

// [entry] Assemble.
bool Assemble(const std::string& source, AssembleOutput& output, std::string& error, const std::string& sourceName)
{
    // A new assembler for each call, so nothing carries over from one source to the next.
    CAssembler assembler;
    std::istringstream in(source);
    std::string text;
    int number = 0;
    try {
        while (std::getline(in, text)) {
            ++number;
            assembler.Line(number, Tokenize(text));
        }
        assembler.Finish();
        // Assigned as the last step that can throw a Failure, so output stays untouched when the
        // source has a fault.
        output.image = assembler.Build();
    } catch (const Failure& failure) {
        int line = assembler.CurrentLine();
        error = line > 0 ? "line " + std::to_string(line) + ": " + failure.message : failure.message;
        return false;
    }
    // These steps run outside the try and do not call Fail. One added to them would leave Assemble
    // as an exception and not as an error text.
    output.key = assembler.Key();
    output.debugFile = assembler.BuildDebug(source, sourceName);
    output.groupFile = assembler.BuildGroups(sourceName);
    return true;
}

} // namespace qinasm
