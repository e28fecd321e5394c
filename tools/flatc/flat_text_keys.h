#pragma once

// What the compiler and the decompiler of the flat text form share.
namespace flatc::detail {

// Key fields of a graphic key: option name, value count, defaults.
struct KeyOption {
    const char* name;
    int count;
    double defaults[4];
};
inline constexpr KeyOption kKeyOptions[] = {
    {"pos", 2, {0, 0}},          {"scale", 2, {1, 1}}, {"rot", 3, {0, 0, 0}},    {"add", 3, {0, 0, 0}},
    {"mul", 3, {255, 255, 255}}, {"alpha", 1, {255}},  {"src", 4, {0, 0, 0, 0}}, {"blend", 1, {0}},
    {"texopt", 1, {1}},          {"pivot", 2, {0, 0}}, {"origin", 1, {1}},       {"flip", 2, {0, 0}},
};

} // namespace flatc::detail
