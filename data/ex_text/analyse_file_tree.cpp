/*
 * Builds a tree from lines whose count of "*" gives the level of each node. ParseTree keeps the
 * last node added and its depth, and finds the parent of the next node from the difference in
 * level. A node may carry a value, which ParseValue reads into a definition made by the list. One
 * token is read ahead to see whether another "*" follows; if not, the cursor is put back on the
 * last token of the tree.
 */
#include <memory>

#include "data/ex_text/analyse_file.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {

using platform::text::Sjis;

// The dotted path of a node, its root's name first.
std::string PathOf(const CTree& node)
{
    // Parent links lead from node to root, so the chain is collected first and joined in reverse.
    std::vector<const CTree*> chain;
    for (const CTree* at = &node; at; at = at->parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '.';
        path += (*it)->GetName();
    }
    return path;
}

} // namespace

bool CAnalyseFile::ParseTree(CDefineData& tree, CDefineDataList& list, CTokenList& tokens)
{
    auto root = std::make_unique<CTree>();
    root->SetName(tree.GetName());
    CTree* current = root.get();
    tree.type = kEXTree;
    // The root is handed over before parsing, and current still points at it. A failed parse
    // leaves the nodes read so far in the definition.
    tree.tree = std::move(root);
    int depth = 0;

    for (;;) {
        // The "*" under the cursor counts one level, each further "*" another.
        int level = 1;
        const CToken* token = tokens.Next();
        while (token && token->kind == TOKEN_ASTERISK) {
            ++level;
            token = tokens.Next();
        }
        // Levels are capped like every other nesting of EX data, for the readers that recurse.
        if (!token || level > kMaxEXNesting) {
            Report(Sjis("ツリー定義の階層計算に失敗しました"));
            return false;
        }
        if (level > depth + 1) {
            ReportAt(token, Sjis("ツリー定義は一度に２階層以上深く設定できません"));
            return false;
        }
        if (token->kind != TOKEN_DATANAME && token->kind != TOKEN_STRING) {
            ReportAt(token, Sjis("ツリー定義のノードは 必ず【定義名】【文字列】にしてください"));
            return false;
        }
        CTree* parent = current;
        if (level == depth + 1) {
            // A node holds either a value or children, not both.
            if (current->value) {
                ReportAt(token, Sjis("ツリー定義のノードは定義データを宣言することができません"));
                return false;
            }
        } else {
            // Climbs to the node one level above the new one. From depth 3 to level 2, up is 2,
            // which ends at depth 1; an equal level climbs once, to make a sibling. Level 1 ends
            // at the root.
            for (int up = depth - level + 1; up > 0; --up)
                parent = parent->parent;
        }
        auto node = std::make_unique<CTree>();
        node->SetName(token->text);
        current = parent->AddChild(std::move(node));
        depth = level;
        const std::int32_t nodeAt = tokens.GetCursor();

        token = tokens.Next();
        if (!token) {
            ReportAt(nullptr, Sjis("右辺が存在しません"));
            return false;
        }
        if (token->kind == TOKEN_EQUAL) {
            const CToken equal = *token;
            CDefineData* value = list.CreateDefinition();
            if (!ParseValue(list, tokens, *value)) {
                ReportAt(&equal, Sjis("右辺の取得に失敗しました"));
                return false;
            }
            // Named by its full path: "open" under "file" in the tree "menu" becomes
            // "menu.file.open".
            value->SetName(PathOf(*current));
            current->value = value;
            const std::int32_t valueEnd = tokens.GetCursor();
            token = tokens.Next();
            if (!token) {
                ReportAt(nullptr, Sjis("ツリー定義の構文が正しくありません"));
                return false;
            }
            if (token->kind != TOKEN_ASTERISK) {
                tokens.SetCursor(valueEnd);
                return true;
            }
        } else if (token->kind != TOKEN_ASTERISK) {
            tokens.SetCursor(nodeAt);
            return true;
        }
    }
}

} // namespace exfile
