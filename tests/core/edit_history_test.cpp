#include "base/exceptions.h"
#include "model/edit_history.h"
#include "model/item_pack.h"
#include "model/menu_tree.h"
#include "project/project_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::Shape;

// The whole tree, exact to the byte (texts may hold tabs, blanks, NULs).
std::string Snapshot(const MenuTree& tree)
{
    return ItemPack::OfTree(tree)->Bytes();
}

Item Nth(const MenuTree& tree, std::size_t n)
{
    Item i = tree.FirstTopLevelItem();
    while (n-- > 0 && i != nullptr)
        i = tree.NextItemInOrder(i);
    return i;
}

// Builds "A[B C[D] E] F" style shapes from a list of (level, text) lines.
void Build(MenuTree& tree, const std::vector<std::pair<int, std::string>>& lines)
{
    std::vector<Item> open;
    for (const auto& [level, text] : lines) {
        open.resize(static_cast<std::size_t>(level));
        open.push_back(
            tree.AppendChildItem(level == 0 ? nullptr : open[static_cast<std::size_t>(level) - 1], text));
    }
}

TEST(ItemPack, CopiesRunsOfSubtreesExactly)
{
    MenuTree tree;
    Build(tree,
          {{0, "A"}, {1, "\tB "}, {1, "C"}, {2, std::string("D\0\xff", 3)}, {1, "E"}, {0, ""}, {0, "G"}});
    const std::string d("D\0\xff", 3);
    struct Case {
        std::size_t first; // pre-order index
        std::size_t count;
        std::string shape;
    };
    const Case cases[] = {
        {0, 1, "A[\tB  C[" + d + "] E]"},    {2, 1, "C[" + d + "]"}, {2, 2, "C[" + d + "] E"},
        {0, 3, "A[\tB  C[" + d + "] E]  G"}, {5, 9, " G"},           {3, 1, d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const ItemPack pack = *ItemPack::Of(tree, Nth(tree, c.first), c.count);
        // Into the middle of another tree, between x and y.
        MenuTree copy;
        copy.AppendChildItem(nullptr, "x");
        copy.AppendChildItem(nullptr, "y");
        const Item first = InsertItemPack(copy, nullptr, 1, pack);
        EXPECT_EQ(copy.ItemText(first), tree.ItemText(Nth(tree, c.first)));
        EXPECT_EQ(Shape(copy), "x " + c.shape + " y");
        EXPECT_EQ(ItemPack::FromBytes(pack.Bytes())->Bytes(), pack.Bytes());
    }
    // Too large for the limit: nothing.
    EXPECT_FALSE(ItemPack::Of(tree, Nth(tree, 0), 1, 8).has_value());
}

TEST(ItemPack, RejectsMalformedBytes)
{
    const std::string cases[] = {
        std::string("\x01\x01x", 3),          // first record below the top level
        std::string("\x00\x01x\x02\x01y", 6), // jumps two levels
        std::string("\x00\x05xy", 4),         // text runs past the end
        std::string("\x00", 1),               // no length
        std::string("\x80\x80", 2),           // unfinished number
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(ItemPack::FromBytes(bytes).has_value());
    EXPECT_EQ(ItemPack::FromBytes(std::string())->ItemCount(), 0u);
}

TEST(ProjectText, SubtreesAsProjectLines)
{
    MenuTree tree;
    Build(tree, {{0, "A*a"}, {1, "B*b"}, {2, "C*c"}, {0, "D*d"}});
    EXPECT_EQ(ProjectTextOf(*ItemPack::Of(tree, Nth(tree, 1), 1)), "B*b\r\n\tC*c\r\n");
    EXPECT_EQ(ProjectTextOf(*ItemPack::OfTree(tree)), "A*a\r\n\tB*b\r\n\t\tC*c\r\nD*d\r\n");
    const ItemPack read = ItemPackOfProjectText("X\n\tY\r\n\t\tZ\rW");
    MenuTree back;
    InsertItemPack(back, nullptr, 0, read);
    EXPECT_EQ(Shape(back), "X[Y[Z]] W");
    test::ExpectThrowWithMessage<ETreeViewError>([] { ItemPackOfProjectText("X\r\n\t\tdeep\r\n"); },
                                                 "Invalid level (2) for item \"deep\"");
}

// Random edits of every kind; undo must retrace every state exactly, and redo
// must come back the same way.
TEST(EditHistory, UndoAndRedoRetraceRandomEdits)
{
    MenuTree tree;
    Build(tree, {{0, "A"}, {1, "B"}, {1, "C"}, {2, "D"}, {0, "E"}, {1, "F"}, {0, "G"}});
    EditHistory history(tree);
    std::mt19937 random(16);
    std::vector<std::string> states{Snapshot(tree)};
    for (int step = 0; step < 400; ++step) {
        const auto pick = [&] { return Nth(tree, random() % tree.ItemCount()); };
        // Copies are left out of big trees, which they would make grow fast.
        switch (tree.ItemCount() < 3 ? 0 : random() % (tree.ItemCount() < 100 ? 7 : 6)) {
        case 0:
            tree.InsertItemBefore(tree.ItemCount() ? pick() : nullptr, "n" + std::to_string(step));
            break;
        case 1:
            tree.AppendChildItem(pick(), "c" + std::to_string(step));
            break;
        case 2:
            tree.DeleteItem(pick());
            break;
        case 3:
            tree.SetItemText(pick(), std::string("t\0", 2) + std::to_string(step));
            break;
        case 4:
            tree.MoveItemBefore(pick(), pick());
            break;
        case 5: {
            const Item item = pick();
            Item parent = random() % 4 ? pick() : nullptr;
            if (parent == item || tree.IsAncestorOf(item, parent))
                parent = nullptr;
            const std::size_t count = tree.ChildCount(parent) - (tree.ParentItem(item) == parent ? 1 : 0);
            tree.MoveItemTo(item, parent, random() % (count + 1));
            break;
        }
        case 6: {
            const Item item = pick();
            history.InsertItems(tree.ParentItem(item), tree.RowOf(item) + 1, *ItemPack::Of(tree, item, 1));
            break;
        }
        }
        if (Snapshot(tree) != states.back())
            states.push_back(Snapshot(tree));
    }
    ASSERT_GT(states.size(), 300u);
    ASSERT_EQ(history.UndoCount() + 1, states.size());
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(history.Undo());
        ASSERT_EQ(Snapshot(tree), states[i]) << "undo to state " << i;
    }
    EXPECT_FALSE(history.Undo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.Redo());
        ASSERT_EQ(Snapshot(tree), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(history.Redo());
}

TEST(EditHistory, UndoSelectsWhatItBringsBack)
{
    MenuTree tree;
    Build(tree, {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {0, "E"}});
    EditHistory history(tree);
    tree.DeleteItem(Nth(tree, 0));
    EXPECT_EQ(Shape(tree), "E");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Shape(tree), "A[B[C[D]]] E");
    EXPECT_EQ(tree.ItemText(tree.Selected()), "A");

    tree.SetItemText(Nth(tree, 3), "D2");
    tree.CollapseAllItems();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(tree.ItemText(tree.Selected()), "D");
    EXPECT_EQ(Shape(tree), "A[B[C[D]]] E");
    // Nothing undone is recorded again; a new change drops the redo steps.
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.RedoCount(), 1u);
    tree.SetItemText(Nth(tree, 4), "E"); // the same text: no change, no step
    EXPECT_EQ(history.RedoCount(), 1u);
    tree.SetItemText(Nth(tree, 4), "E2");
    EXPECT_EQ(history.RedoCount(), 0u);
    EXPECT_EQ(history.UndoCount(), 1u);
}

TEST(EditHistory, MemoryIsBoundedOldestStepsFirst)
{
    MenuTree tree;
    const std::string big(1000, 'x');
    EditHistory history(tree, 10 * 1024);
    for (int i = 0; i < 30; ++i)
        tree.AppendChildItem(nullptr, big);
    EXPECT_LE(history.BytesKept(), history.ByteLimit());
    EXPECT_GE(history.UndoCount(), 5u);
    EXPECT_LT(history.UndoCount(), 10u);
    // The newest steps are the ones kept.
    const std::size_t kept = history.UndoCount();
    while (history.Undo()) {
    }
    EXPECT_EQ(tree.ItemCount(), 30 - kept);

    // A step larger than the limit cannot be kept, nor can those before it.
    history.Redo();
    ASSERT_TRUE(history.CanUndo());
    tree.AppendChildItem(nullptr, std::string(20 * 1024, 'y'));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.BytesKept(), 0u);
    tree.AppendChildItem(nullptr, "small");
    EXPECT_EQ(history.UndoCount(), 1u);
}

TEST(EditHistory, BulkChangesStartAfreshReplacementIsOneStep)
{
    MenuTree tree;
    Build(tree, {{0, "A"}, {1, "B"}});
    EditHistory history(tree);
    tree.AppendChildItem(nullptr, "C");
    {
        MenuTree::BulkUpdate bulk(tree);
        tree.ClearItems();
        tree.AppendChildItem(nullptr, "loaded");
    }
    EXPECT_FALSE(history.CanUndo());

    MenuTree imported;
    Build(imported, {{0, "I"}, {1, "J"}, {0, "K"}});
    history.ReplaceAllItems(imported);
    EXPECT_EQ(Shape(tree), "I[J] K");
    EXPECT_EQ(history.UndoCount(), 1u);
    history.Undo();
    EXPECT_EQ(Shape(tree), "loaded");
    history.Redo();
    EXPECT_EQ(Shape(tree), "I[J] K");

    // A scope makes one step of many changes.
    {
        EditHistory::StepScope scope(history);
        tree.AppendChildItem(nullptr, "1");
        tree.DeleteItem(tree.FirstTopLevelItem());
        tree.SetItemText(tree.FirstTopLevelItem(), "K2");
    }
    EXPECT_EQ(Shape(tree), "K2 1");
    EXPECT_EQ(history.UndoCount(), 2u);
    history.Undo();
    EXPECT_EQ(Shape(tree), "I[J] K");
}

TEST(EditHistory, DeepTreesNeedNoStack)
{
    MenuTree tree;
    Item item = nullptr;
    for (int i = 0; i < 200000; ++i)
        item = tree.AppendChildItem(item, "d");
    EditHistory history(tree);
    const std::string before = Snapshot(tree);
    tree.DeleteItem(tree.FirstTopLevelItem());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Snapshot(tree), before);
    // A change down at the bottom.
    EXPECT_EQ(tree.Selected(), tree.FirstTopLevelItem());
    Item deepest = tree.FirstTopLevelItem();
    while (tree.HasChildItems(deepest))
        deepest = tree.FirstChildItem(deepest);
    tree.SetItemText(deepest, "bottom");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Snapshot(tree), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_FALSE(history.Redo()); // the change made after the undo dropped the deletion
    EXPECT_EQ(tree.ItemText(deepest), "bottom");
}

} // namespace
} // namespace qv
