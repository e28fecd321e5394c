/*
 * Exercises the in-memory definitions without any file: values, names, tables and trees are put
 * together by hand and then queried. CDefineDataList creates the definitions and keeps them, so
 * the tests hold plain pointers and never free them. Handles count up from 1 in order of creation,
 * which is why the helpers' call order decides the numbers expected below. Tree nodes are owned by
 * their parents and merely point at definitions in the list.
 */
#include <gtest/gtest.h>

#include "data/ex/define_data_list.h"

using namespace exfile;

namespace {

// Setting the name is enough to make the definition findable; no separate registration call
// follows. With topLevel false, the name is left out of the duplicate check.
CDefineData* AddInt(CDefineDataList& list, const std::string& name, int value, bool topLevel = true)
{
    CDefineData* d = list.CreateDefinition();
    d->topLevel = topLevel;
    d->type = kEXInt;
    d->SetInt(value);
    d->SetName(name);
    return d;
}

// Stores both the number and the text whatever the type, so one helper serves int and string
// cells. Cells get no name, but each still uses up a handle.
CDefineData* Cell(CDefineDataList& list, int type, int number, const std::string& text = "")
{
    CDefineData* d = list.CreateDefinition();
    d->type = type;
    d->SetInt(number);
    d->SetString(text);
    return d;
}

CFormatData Column(int type, const std::string& name, bool key = false)
{
    CFormatData f;
    f.type = type;
    f.key = key;
    f.SetName(name);
    return f;
}

// Menu * File ** Open = 1 * Edit * Help = 3
CDefineData* MakeMenu(CDefineDataList& list)
{
    CDefineData* tree = list.CreateDefinition();
    tree->topLevel = 1;
    tree->type = kEXTree;
    tree->SetName("Menu");
    tree->tree = std::make_unique<CTree>();
    tree->tree->SetName("Menu");
    // AddChild takes ownership and returns a plain pointer, which stays usable while the parent
    // lives.
    CTree* file = tree->tree->AddChild(std::make_unique<CTree>());
    file->SetName("File");
    CTree* open = file->AddChild(std::make_unique<CTree>());
    open->SetName("Open");
    // A node with a value counts as a leaf. "Edit" below has neither value nor children and is
    // still listed as a branch.
    open->value = AddInt(list, "Menu.File.Open", 1, false);
    tree->tree->AddChild(std::make_unique<CTree>())->SetName("Edit");
    CTree* help = tree->tree->AddChild(std::make_unique<CTree>());
    help->SetName("Help");
    help->value = AddInt(list, "Menu.Help", 3, false);
    CTree* dotted = tree->tree->AddChild(std::make_unique<CTree>());
    // The dot is part of the name, so this node can be reached just through a quoted path.
    dotted->SetName("a.b");
    dotted->AddChild(std::make_unique<CTree>())->SetName("x");
    return tree;
}

} // namespace

TEST(EXData, ValuesRoundTripThroughTheirMask)
{
    CDefineDataList list;
    CDefineData* d = list.CreateDefinition();
    d->SetInt(-123456);
    d->SetFloat(2.5f);
    // Two double-byte characters whose second byte is 0x5C, the backslash code, which byte-wise
    // escape handling would damage.
    d->SetString("\x83\x5C\x95\x5C");
    EXPECT_EQ(d->GetInt(), -123456);
    EXPECT_EQ(d->GetFloat(), 2.5f);
    EXPECT_EQ(d->GetString(), "\x83\x5C\x95\x5C");
    // Masking is its own inverse, so the same function hides and restores the text.
    EXPECT_EQ(MaskEXText(MaskEXText("abc")), "abc");
    EXPECT_NE(MaskEXText("abc"), "abc");
}

TEST(EXData, FirstRegistrationOfANameWinsAndHandlesAreNotReused)
{
    CDefineDataList list;
    AddInt(list, "A", 1);
    AddInt(list, "B", 2);
    AddInt(list, "A", 3);
    EXPECT_EQ(list.FindByName("A"), 1);
    EXPECT_EQ(list.FindHandle("\"A\""), 1);
    EXPECT_EQ(list.FindByName(""), 0);
    EXPECT_EQ(list.FindByName("a"), 0);

    list.Delete(1);
    // Handle 3 is also named "A", but the lookup does not fall back to it once the first holder is
    // deleted.
    EXPECT_EQ(list.FindHandle("A"), 0); // the place is empty, the name no longer resolves
    // Three definitions were made, so the next handle is 4 even though place 1 is free.
    EXPECT_EQ(list.CreateDefinition()->GetHandle(), 4);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindByName("B"), 0);
}

TEST(EXData, DuplicateCheckLooksAtTopLevelNamesColumnsAndTreeChildren)
{
    {
        CDefineDataList list;
        AddInt(list, "A", 1);
        AddInt(list, "A", 2, false);
        // CheckDuplicates returns true when it finds a clash, so false is the good result.
        EXPECT_FALSE(list.CheckDuplicates());
        AddInt(list, "A", 3);
        EXPECT_TRUE(list.CheckDuplicates());
    }
    {
        CDefineDataList list;
        CDefineData* table = list.CreateDefinition();
        table->topLevel = 1;
        table->type = kEXTable;
        table->SetName("T");
        CFormatData nested = Column(kEXTable, "n");
        nested.nested = {Column(kEXInt, "x"), Column(kEXInt, "y")};
        // "x" appears both here and inside the nested column. That is no clash, because each level
        // of columns is compared separately.
        table->formats = {Column(kEXInt, "x"), nested};
        EXPECT_FALSE(list.CheckDuplicates());
        table->formats[1].nested.push_back(Column(kEXInt, "y"));
        EXPECT_TRUE(list.CheckDuplicates());
    }
    {
        CDefineDataList list;
        CDefineData* tree = MakeMenu(list);
        EXPECT_FALSE(list.CheckDuplicates());
        // children[0] is "File", which already has a child named "Open".
        tree->tree->children[0]->AddChild(std::make_unique<CTree>())->SetName("Open");
        EXPECT_TRUE(list.CheckDuplicates());
    }
}

TEST(EXData, NamesAndTreePathsSplitAndUnquote)
{
    // Quotes keep a dot inside a part, so a."b.c".d gives three parts. A trailing dot adds no
    // part, whereas two dots in a row give an empty one.
    struct Case {
        std::string path;
        std::vector<std::string> parts;
    } cases[] = {
        {"a.b.c", {"a", "b", "c"}},
        {"a.\"b.c\".d", {"a", "b.c", "d"}},
        {"a.b.", {"a", "b"}},
        {"a..b", {"a", "", "b"}},
        {"\"x\\\"y\".z", {"x\"y", "z"}},
        {"\x95\x5C.b", {"\x95\x5C", "b"}},       // a 0x5C trail byte is not an escape
        {"\"\\\x95\x5C\".b", {"\x95\x5C", "b"}}, // nor after an escape, which takes the whole character
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTreePath(c.path), c.parts) << c.path;
    EXPECT_EQ(UnquoteName("\"Name\""), "Name");
    EXPECT_EQ(UnquoteName("a\\\\b"), "a\\b");
    EXPECT_EQ(UnquoteName("\x83\x5C\x41"), "\x83\x5C\x41");
    // The escape is dropped and the following double-byte character is taken whole, so the result
    // equals that of the line above.
    EXPECT_EQ(UnquoteName("\\\x83\x5C\x41"), "\x83\x5C\x41");
}

TEST(EXData, RowsAreFoundByTheirKeyColumn)
{
    CDefineDataList list;
    CDefineData* table = list.CreateDefinition();
    table->type = kEXTable;
    // Each search uses the key column of its own type: "id" for ints and "tag" for strings. "name"
    // is a string column but not a key.
    table->formats = {Column(kEXString, "name"), Column(kEXInt, "id", true), Column(kEXString, "tag", true)};
    // The row is skipped by the search but still counted, so key 7 is found at index 1. It must
    // not pass for a row with key 0 either.
    table->rows.push_back({Cell(list, kEXString, 0, "a")}); // too short for the key column: skipped
    table->rows.push_back({Cell(list, kEXString, 0, "b"), Cell(list, kEXInt, 7), Cell(list, kEXString, 0, "Up")});
    table->rows.push_back({Cell(list, kEXString, 0, "c"), Cell(list, kEXInt, 0), Cell(list, kEXString, 0, "Down")});

    EXPECT_EQ(list.FindRowByIntKey(*table, 7), 1);
    EXPECT_EQ(list.FindRowByIntKey(*table, 0), 2);
    EXPECT_EQ(list.FindRowByIntKey(*table, 9), -1);
    EXPECT_EQ(list.FindRowByStringKey(*table, "Down"), 2);
    EXPECT_EQ(list.FindRowByStringKey(*table, "down"), -1);
    EXPECT_EQ(list.FindColumnByName(*table, "tag"), 2);
    EXPECT_EQ(list.FindColumnByName(*table, "Tag"), -1);

    CDefineData* plain = list.CreateDefinition();
    plain->type = kEXTable;
    plain->formats = {Column(kEXInt, "id")};
    plain->rows.push_back({Cell(list, kEXInt, 7)});
    EXPECT_EQ(list.FindRowByIntKey(*plain, 7), -1); // no key column
}

TEST(EXData, TreeWalkListsBranchesAndLeaves)
{
    CDefineDataList list;
    MakeMenu(list);
    AddInt(list, "NotATree", 0);
    std::vector<std::string> names;
    ASSERT_TRUE(list.GetTreeBranchNames("Menu", names));
    // Children come back in the order they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"File", "Edit", "a.b"}));
    ASSERT_TRUE(list.GetTreeLeafNames("Menu", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Help"}));
    ASSERT_TRUE(list.GetTreeLeafNames("Menu.File", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Open"}));
    ASSERT_TRUE(list.GetTreeBranchNames("Menu.\"a.b\"", names));
    EXPECT_EQ(names, (std::vector<std::string>{"x"}));
    ASSERT_TRUE(list.GetTreeBranchNames("Menu.File.", names)); // a trailing dot adds nothing

    // In turn: no parts at all, an unknown child, an empty part, an int instead of a tree, an
    // unknown name, and an unquoted dot that makes the walk look for a child "a".
    for (const char* bad : {"", "Menu.Nope", "Menu..File", "NotATree", "Missing", "Menu.a.b"})
        EXPECT_FALSE(list.GetTreeBranchNames(bad, names)) << bad;
}

TEST(EXData, DeepTreesAreFreedWithoutRecursion)
{
    auto root = std::make_unique<CTree>();
    CTree* node = root.get();
    // Each node owns the next, so destructors calling each other would need 200000 nested calls
    // and could exhaust the stack. The test passes if the reset returns.
    for (int i = 0; i < 200000; ++i)
        node = node->AddChild(std::make_unique<CTree>());
    root.reset();
}
