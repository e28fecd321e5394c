/*
 * Matches a name against a search pattern in up to two passes. Both texts are first split into
 * characters, so that '?' and the letter comparison never see half of a two-byte character. Glob
 * then tries the pattern as given, and a dotless name gets a second try with the pattern's ending
 * removed. The pieces are views into the caller's texts, which must outlive the call.
 */
#include "platform/fs/wildcard.h"

#include <cstdint>
#include <vector>

#include "platform/text/sjis_cursor.h"

namespace platform::fs {
namespace {

// Splits a Shift-JIS text into characters (one or two bytes each).
std::vector<std::string_view> Characters(std::string_view s)
{
    std::vector<std::string_view> chars;
    for (text::CSjisCursor c(s); !c.AtEnd(); c.Next())
        chars.push_back(c.Char());
    return chars;
}

bool SameCharacter(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Only single bytes are folded: a trail byte can have the value of an ASCII letter, and
    // folding it would make different characters equal.
    if (a.size() == 1) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return fold(a[0]) == fold(b[0]);
    }
    return a == b;
}

// Iterative glob with single-star backtracking: linear in practice, never
// exponential on patterns such as "*a*a*a*b".
bool Glob(const std::vector<std::string_view>& p, const std::vector<std::string_view>& n)
{
    size_t pi = 0, ni = 0;
    size_t starP = SIZE_MAX, starN = 0;
    while (ni < n.size()) {
        // Tested before the literal comparison, or a '*' would be taken as a plain character. The
        // star starts with an empty run.
        if (pi < p.size() && p[pi] == "*") {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == "?" || SameCharacter(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != SIZE_MAX) {
            // On a mismatch the latest star takes one more character. "*ab" on "aab" fails at the
            // second 'a', restarts from there and matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*")
        ++pi;
    return pi == p.size();
}

bool HasDot(const std::vector<std::string_view>& chars)
{
    for (auto c : chars)
        if (c == ".")
            return true;
    return false;
}

} // namespace

bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    const auto p = Characters(pattern);
    const auto n = Characters(name);
    if (Glob(p, n))
        return true;
    // "x.*" on "x" fails above for want of a dot, then succeeds as "x".
    if (HasDot(n))
        return false;
    // Dotless names: "x.*" and "x." match as "x" would.
    if (p.size() >= 2 && p[p.size() - 2] == "." && p.back() == "*")
        return Glob({p.begin(), p.end() - 2}, n);
    if (!p.empty() && p.back() == ".")
        return Glob({p.begin(), p.end() - 1}, n);
    return false;
}

} // namespace platform::fs
