/*
 * Tests the menu tree model. They cover how an item's text is split at "*" into label, url and
 * target, and how a separator is recognised. They check the tree's queries and pre-order walk, and
 * its insertions, deletions and moves with their effect on selection and expansion. The Fixture
 * builds A[B C[D] E] F, and Shape prints children in brackets and a "+" after an expanded item.
 * Recorder logs every observer callback, so tests can check that each change is reported once and
 * that a BulkUpdate shows up as a single reset. Chains a million deep check that building, walking
 * and freeing the tree does not recurse.
 */
#include "base/exceptions.h"
#include "model/menu_tree.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::Shape;

// Builds A[B C[D] E] F, all collapsed; items are reachable by text.
struct Fixture {
    MenuTree tree;
    // Handles to the six items, kept so tests can pass them back to the tree without searching by
    // text.
    Item a, b, c, d, e, f;
    Fixture()
    {
        // Appending under a parent adds the item as that parent's last child, so this order yields
        // A[B C[D] E] F, with nothing expanded.
        a = tree.AppendChildItem(nullptr, "A");
        b = tree.AppendChildItem(a, "B");
        c = tree.AppendChildItem(a, "C");
        d = tree.AppendChildItem(c, "D");
        e = tree.AppendChildItem(a, "E");
        f = tree.AppendChildItem(nullptr, "F");
    }
};

TEST(ItemText, JoinAndSplit)
{
    struct Case {
        const char* label;
        const char* url;
        const char* target;
        const char* text;
    };
    // Joining keeps the first "*" even when url and target are empty ("Home", "", "" gives
    // "Home*"). It drops the second "*" when the target is empty, keeps "**" when only the url is
    // empty, and keeps a target of one space.
    const Case cases[] = {
        {"Home", "index.html", "main", "Home*index.html*main"},
        {"Home", "index.html", "", "Home*index.html"},
        {"Home", "", "main", "Home**main"},
        {"", "", "", "*"},
        {"Home", "u", " ", "Home*u* "},
        {"---------------------", "", "", "---------------------*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JoinItemText(c.label, c.url, c.target), c.text);
        EXPECT_EQ(SplitItemText(c.text), (ItemFields{c.label, c.url, c.target}));
    }
    // A '*' typed into a field moves the boundaries.
    EXPECT_EQ(SplitItemText(JoinItemText("a*b", "u", "")), (ItemFields{"a", "b", "u"}));
    // Splitting stops after the second "*", so any further stars stay in the target: "x*y*z*w"
    // gives target "z*w".
    EXPECT_EQ(SplitItemText("x*y*z*w"), (ItemFields{"x", "y", "z*w"}));
    // No '*' at all: the whole text is the label.
    EXPECT_EQ(SplitItemText("plain"), (ItemFields{"plain", "", ""}));
}

TEST(ItemText, SeparatorIsExactly21Hyphens)
{
    EXPECT_EQ(SeparatorText.size(), 21u);
    EXPECT_TRUE(IsSeparatorText(std::string(21, '-')));
    EXPECT_FALSE(IsSeparatorText(std::string(20, '-')));
    EXPECT_FALSE(IsSeparatorText(std::string(22, '-')));
    // Only the exact text counts as a separator: 21 hyphens followed by "*" are an ordinary item.
    EXPECT_FALSE(IsSeparatorText(std::string(21, '-') + "*"));
}

TEST(MenuTree, QueriesAndPreOrder)
{
    Fixture x;
    EXPECT_EQ(x.tree.ItemCount(), 6u);
    EXPECT_EQ(Shape(x.tree), "A[B C[D] E] F");
    EXPECT_EQ(x.tree.ParentItem(x.a), nullptr);
    EXPECT_EQ(x.tree.ParentItem(x.d), x.c);
    // Levels start at 0 for top-level items, so D, under A and C, is at level 2.
    EXPECT_EQ(x.tree.ItemLevel(x.d), 2u);
    EXPECT_EQ(x.tree.NextSiblingItem(x.e), nullptr);
    EXPECT_EQ(x.tree.NextSiblingItem(x.a), x.f);
    std::string order;
    std::size_t level = 0;
    std::string levels;
    // The two-argument NextItemInOrder also updates level to that of the item it returns, which is
    // why levels reads "011210" alongside "ABCDEF".
    for (Item i = x.tree.FirstTopLevelItem(); i; i = x.tree.NextItemInOrder(i, level)) {
        order += x.tree.ItemText(i);
        levels += std::to_string(level);
        EXPECT_EQ(level, x.tree.ItemLevel(i));
    }
    EXPECT_EQ(order, "ABCDEF");
    EXPECT_EQ(levels, "011210");

    MenuTree empty;
    EXPECT_EQ(empty.FirstTopLevelItem(), nullptr);
    EXPECT_EQ(empty.ItemCount(), 0u);
}

TEST(MenuTree, InsertAndAppendPlaceItemsWithoutTouchingViewState)
{
    Fixture x;
    x.tree.SetSelected(x.c);
    // Inserting before B makes the new item A's first child, because an item is placed in the
    // reference item's own parent.
    x.tree.InsertItemBefore(x.b, "1");     // first child of A
    x.tree.InsertItemBefore(x.f, "2");     // top level, before F
    x.tree.InsertItemBefore(x.f, "3");     // in order of insertion
    // With no reference item, the new item goes last at the top level.
    x.tree.InsertItemBefore(nullptr, "4"); // no reference: last top-level
    x.tree.AppendChildItem(x.f, "5");      // leaf becomes a collapsed submenu
    EXPECT_EQ(Shape(x.tree), "A[1 B C[D] E] 2 3 F[5] 4");
    // None of these insertions changes the selection or any expansion flag. 6 + 5 items gives the
    // count of 11.
    EXPECT_EQ(x.tree.Selected(), x.c);
    EXPECT_EQ(x.tree.ItemCount(), 11u);

    MenuTree empty;
    // Inserting with no reference into an empty tree makes the item the first and only top-level
    // item.
    Item only = empty.InsertItemBefore(nullptr, "only");
    EXPECT_EQ(empty.FirstTopLevelItem(), only);
}

TEST(MenuTree, DeleteRemovesSubtreeAndForgetsReferences)
{
    Fixture x;
    Item watched = x.d;
    // Registers a local handle that the tree must set to null once its item is deleted.
    x.tree.WatchItemRef(&watched);
    x.tree.SetSelected(x.d);
    x.tree.ExpandItemSubtree(x.a);
    // Deleting C removes D with it: 6 − 2 leaves 4 items. The selected D is gone, so the selection
    // is cleared as well.
    x.tree.DeleteItem(x.c);
    EXPECT_EQ(Shape(x.tree), "A+[B E] F");
    EXPECT_EQ(x.tree.ItemCount(), 4u);
    EXPECT_EQ(watched, nullptr);
    EXPECT_EQ(x.tree.Selected(), nullptr);

    x.tree.DeleteItem(x.b);
    x.tree.DeleteItem(x.e);
    EXPECT_EQ(Shape(x.tree), "A F"); // A is a leaf again
    EXPECT_FALSE(x.tree.HasChildItems(x.a));
    // Unregisters the local handle before the test's locals go out of scope.
    x.tree.UnwatchItemRef(&watched);

    x.tree.SetSelected(x.f);
    // Clearing empties the tree and drops the selection, which had been on a top-level item.
    x.tree.ClearItems();
    EXPECT_EQ(x.tree.ItemCount(), 0u);
    EXPECT_EQ(x.tree.Selected(), nullptr);
}

TEST(MenuTree, MoveItemBeforeFollowsEveryRule)
{
    struct Case {
        const char* name;
        char item, destination;
        const char* shape;
    };
    // Starting tree, everything expanded: A+[B C+[D] E] F
    const Case cases[] = {
        {"onto own descendant: nothing at all", 'A', 'D', "A+[B C+[D] E] F"},
        {"onto next sibling: stays, keeps flags", 'C', 'E', "A+[B C+[D] E] F"},
        {"onto itself: stays, collapsed", 'C', 'C', "A+[B C[D] E] F"},
        {"to the top level: collapsed, former parent keeps other children", 'C', 'F', "A+[B E] C[D] F"},
        {"into a submenu before its child: parent expanded", 'F', 'D', "A+[B C+[F D] E]"},
        {"last child out leaves a leaf", 'D', 'A', "D A+[B C E] F"},
        {"earlier sibling to a later place", 'B', 'E', "A+[C+[D] B E] F"},
        {"top-level submenu onto next top-level item: nothing moves", 'A', 'F', "A+[B C+[D] E] F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fixture, so moves never build on one another.
        Fixture x;
        // Everything is expanded first, so the shape shows which expansion flags a move keeps and
        // which it clears.
        x.tree.ExpandAllItems();
        Item byName[] = {x.a, x.b, x.c, x.d, x.e, x.f};
        // The letter indexes byName: 'C' − 'A' is 2, which picks x.c.
        Item item = byName[c.item - 'A'];
        x.tree.SetSelected(item);
        // The item goes just before the destination, inside the destination's parent. Moving onto
        // an own descendant or onto the next sibling leaves the tree untouched, while moving onto
        // itself collapses the item.
        x.tree.MoveItemBefore(item, byName[c.destination - 'A']);
        EXPECT_EQ(Shape(x.tree), c.shape);
        // Whatever happens to the tree, the selection stays on the item that was moved.
        EXPECT_EQ(x.tree.Selected(), item);
        EXPECT_EQ(x.tree.ItemCount(), 6u);
    }
}

TEST(MenuTree, ExpandAndCollapseSubtrees)
{
    Fixture x;
    // Expanding a leaf changes nothing, since a leaf has no subtree to show.
    x.tree.ExpandItemSubtree(x.b); // a leaf: nothing
    EXPECT_EQ(Shape(x.tree), "A[B C[D] E] F");
    // Expanding a subtree also expands its descendants that have children, so C gets a "+" too.
    x.tree.ExpandItemSubtree(x.a);
    EXPECT_EQ(Shape(x.tree), "A+[B C+[D] E] F");

    x.tree.SetSelected(x.d);
    // Collapsing an ancestor of the selected item moves the selection up to the collapsed item,
    // keeping it visible.
    x.tree.CollapseItemSubtree(x.c); // hides the selected item
    EXPECT_EQ(x.tree.Selected(), x.c);

    x.tree.ExpandAllItems();
    x.tree.SetSelected(x.d);
    // After collapsing everything, the selection moves to the top-level ancestor of D, which is A.
    x.tree.CollapseAllItems();
    EXPECT_EQ(Shape(x.tree), "A[B C[D] E] F");
    EXPECT_EQ(x.tree.Selected(), x.a);
    // SetExpanded changes only this item's flag, unlike ExpandItemSubtree.
    x.tree.SetExpanded(x.a, true); // by hand: children stay collapsed
    EXPECT_EQ(Shape(x.tree), "A+[B C[D] E] F");
}

// Records what observers hear, to check that a view can follow exactly.
struct Recorder : MenuTreeObserver {
    std::vector<std::string> log;
    const MenuTree* tree = nullptr;
    // A null parent, meaning the top level, is logged as "-".
    std::string Name(Item i) const { return i ? std::string(tree->ItemText(i)) : "-"; }
    void ItemAboutToBeInserted(Item p, std::size_t r) override
    {
        log.push_back("ins? " + Name(p) + std::to_string(r));
    }
    void ItemInserted(Item i) override { log.push_back("ins " + Name(i)); }
    void ItemAboutToBeRemoved(Item i) override { log.push_back("rem? " + Name(i)); }
    void ItemRemoved(Item p, std::size_t r) override { log.push_back("rem " + Name(p) + std::to_string(r)); }
    void ItemAboutToBeMoved(Item i, Item p, std::size_t r) override
    {
        log.push_back("mov? " + Name(i) + Name(p) + std::to_string(r));
    }
    void ItemMoved(Item i) override { log.push_back("mov " + Name(i)); }
    void ItemTextChanged(Item i) override { log.push_back("txt " + Name(i)); }
    void ExpansionChanged(Item i) override { log.push_back("exp " + Name(i)); }
    void SelectionChanged() override { log.push_back("sel"); }
    void TreeAboutToBeReset() override { log.push_back("reset?"); }
    void TreeReset() override { log.push_back("reset"); }
};

TEST(MenuTree, ObserverHearsEveryChangeOnceAndBulkUpdatesAsOneReset)
{
    Fixture x;
    Recorder r;
    r.tree = &x.tree;
    x.tree.AddObserver(&r);
    // N goes to the top level before F, at row 1, hence "ins? -1".
    x.tree.InsertItemBefore(x.f, "N");
    x.tree.SetItemText(x.b, "b");
    // B moves to the top level at row 2, which is before F in A N F. The move is also reported as
    // an expansion change for b.
    x.tree.MoveItemBefore(x.b, x.f);
    x.tree.SetSelected(x.d);
    // After the move, C is A's row 0, so its removal is reported as "rem A0". The selected D goes
    // with it, which gives the second "sel".
    x.tree.DeleteItem(x.c);
    EXPECT_EQ(r.log, (std::vector<std::string>{
                         "ins? -1",
                         "ins N",
                         "txt b",
                         "mov? b-2",
                         "mov b",
                         "exp b",
                         "sel",
                         "rem? C",
                         "rem A0",
                         "sel",
                     }));
    r.log.clear();
    {
        // For the whole block, one clear and 100 appends, the observer hears only "reset?" and
        // "reset" instead of one notice per change.
        MenuTree::BulkUpdate bulk(x.tree);
        x.tree.ClearItems();
        for (int i = 0; i < 100; ++i)
            x.tree.AppendChildItem(nullptr, "x");
    }
    EXPECT_EQ(r.log, (std::vector<std::string>{"reset?", "reset"}));
    // Detaches the recorder before the test's locals are destroyed.
    x.tree.RemoveObserver(&r);
}

TEST(MenuTree, MillionDeepChainBuildsWalksExpandsCollapsesAndFrees)
{
    constexpr std::size_t kDepth = 1'000'000;
    auto tree = std::make_unique<MenuTree>();
    Item last = nullptr;
    // Each item becomes the only child of the one before, so levels run from 0 to 999,999.
    for (std::size_t i = 0; i < kDepth; ++i)
        last = tree->AppendChildItem(last, "x*y");
    EXPECT_EQ(tree->ItemLevel(last), kDepth - 1);
    std::size_t visited = 0;
    // A walk of the whole chain that must visit every item without running out of stack.
    for (Item i = tree->FirstTopLevelItem(); i; i = tree->NextItemInOrder(i))
        ++visited;
    EXPECT_EQ(visited, kDepth);
    tree->ExpandAllItems();
    EXPECT_TRUE(tree->IsExpanded(tree->ParentItem(last)));
    tree->SetSelected(last);
    tree->CollapseAllItems();
    // Collapsing everything moves the selection from the deepest item up to the root.
    EXPECT_EQ(tree->Selected(), tree->FirstTopLevelItem());
    // The deepest item moves to the top level before the root, leaving the root's chain of 999,999
    // items behind it.
    tree->MoveItemBefore(last, tree->FirstTopLevelItem());
    EXPECT_EQ(tree->FirstTopLevelItem(), last);
    // Deleting that chain in one call leaves only the moved item.
    tree->DeleteItem(tree->NextSiblingItem(last));
    EXPECT_EQ(tree->ItemCount(), 1u);
    // The chain is rebuilt under the one remaining item, so the tree's destructor has a
    // million-deep chain to free.
    for (std::size_t i = 0; i < kDepth; ++i)
        last = tree->AppendChildItem(last, "x*y");
    tree.reset(); // frees a million-deep chain
}

} // namespace
} // namespace qv
