#pragma once
// The menu tree: the program's one document. An ordered forest of items, each
// carrying one item text, plus the view state a tree view keeps beside them
// (expanded flags, selected item, drop target).
//
// Items are handed out as stable handles (Item): a handle stays valid and
// names the same item through text changes and moves, until the item or an
// item above it is deleted or the tree is cleared. Nothing here recurses over
// the depth of the tree, so trees of any depth build, walk and free safely.

#include "model/item_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class MenuTree;

class MenuItem;

// An item's children, in memory the tree owns (see ItemStore).
class ChildList {
public:
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return capacity_; }
    MenuItem* front() const noexcept { return data_[0]; }
    MenuItem* back() const noexcept { return data_[size_ - 1]; }
    MenuItem* operator[](std::size_t i) const noexcept { return data_[i]; }
    MenuItem* const* begin() const noexcept { return data_; }
    MenuItem* const* end() const noexcept { return data_ + size_; }

private:
    friend class MenuTree;
    friend class ItemStore;
    MenuItem** data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

class MenuItem {
public:
    std::string_view Text() const noexcept { return {text_, textSize_}; }

private:
    friend class MenuTree;
    friend class ItemStore;
    MenuItem() = default;

    // 64 bytes. The item, its text and its child list live in blocks the
    // tree owns (see ItemStore): no heap allocation per item.
    MenuItem* parent_ = nullptr; // the tree's hidden root for top-level items
    ChildList children_;
    char* text_ = nullptr;
    std::size_t textSize_ = 0;
    std::size_t textCapacity_ = 0;
    std::uint32_t row_ = 0; // index in parent_->children_
    bool expanded_ = false;
};

class ItemStore;

// A handle to an item of a tree; nullptr stands for "none".
using Item = MenuItem*;

// Tells a view what changed, so that it can follow the tree without keeping a
// copy. "parent" is nullptr for the top level; rows count from 0.
class MenuTreeObserver {
public:
    virtual ~MenuTreeObserver() = default;
    virtual void ItemAboutToBeInserted(Item /*parent*/, std::size_t /*row*/) {}
    virtual void ItemInserted(Item /*item*/) {}
    // The item and everything below it are still in the tree.
    virtual void ItemAboutToBeRemoved(Item /*item*/) {}
    virtual void ItemRemoved(Item /*parent*/, std::size_t /*row*/) {}
    // destinationRow counts in newParent before the item leaves its old place
    // (the convention of QAbstractItemModel::beginMoveRows).
    virtual void ItemAboutToBeMoved(Item /*item*/, Item /*newParent*/, std::size_t /*destinationRow*/) {}
    virtual void ItemMoved(Item /*item*/) {}
    // The item still has its old text (an edit history keeps it).
    virtual void ItemTextAboutToChange(Item /*item*/) {}
    virtual void ItemTextChanged(Item /*item*/) {}
    // Expanded flags changed for the item and possibly items below it;
    // nullptr means anywhere in the tree.
    virtual void ExpansionChanged(Item /*subtree*/) {}
    // Only this item's own flag changed (SetExpanded: the user opened or
    // closed one submenu).
    virtual void ExpandedFlagChanged(Item /*item*/) {}
    virtual void SelectionChanged() {}
    virtual void DropTargetChanged() {}
    // Everything may have changed (ClearItems, or the end of a bulk update).
    virtual void TreeAboutToBeReset() {}
    virtual void TreeReset() {}
};

class MenuTree {
public:
    MenuTree();
    ~MenuTree();
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    // Queries.
    std::size_t ItemCount() const noexcept { return count_; }
    Item FirstTopLevelItem() const noexcept;
    Item NextSiblingItem(Item item) const noexcept;
    Item FirstChildItem(Item item) const noexcept;
    Item ParentItem(Item item) const noexcept;
    bool HasChildItems(Item item) const noexcept { return !item->children_.empty(); }
    std::size_t ItemLevel(Item item) const noexcept;
    Item NextItemInOrder(Item item) const noexcept;
    // The same, keeping *level in step (the level of the item returned).
    Item NextItemInOrder(Item item, std::size_t& level) const noexcept;
    std::string_view ItemText(Item item) const noexcept { return item->Text(); }
    bool IsSeparator(Item item) const noexcept { return IsSeparatorText(item->Text()); }

    // Row access for item models. parent nullptr is the top level.
    std::size_t ChildCount(Item parent) const noexcept;
    Item ChildAt(Item parent, std::size_t row) const noexcept;
    std::size_t RowOf(Item item) const noexcept { return item->row_; }
    // True when ancestor lies strictly above item.
    bool IsAncestorOf(Item ancestor, Item item) const noexcept;

    // Changes. Insertions throw EOutOfResources "Unable to insert an item"
    // when memory runs out; nothing is added then.
    // Without a reference the new item becomes the last top-level item.
    Item InsertItemBefore(Item reference, std::string_view text);
    Item AppendChildItem(Item parent, std::string_view text);
    void SetItemText(Item item, std::string_view text);
    void DeleteItem(Item item);
    void ClearItems();
    void MoveItemBefore(Item item, Item destination);
    // Moves item with its subtree to row `row` of newParent (nullptr: the top
    // level), row counted as if item had already left its place. Unlike
    // MoveItemBefore it can make an item a last child, and it changes no
    // expanded flag but that of an old parent left without children.
    // Throws EOutOfResources; nothing moves then. newParent must not lie in
    // item's subtree.
    void MoveItemTo(Item item, Item newParent, std::size_t row);

    // View state.
    bool IsExpanded(Item item) const noexcept { return item->expanded_; }
    // The user's own click: one submenu opens or closes, its children keep
    // their flags. Closing one above the selected item selects it.
    void SetExpanded(Item item, bool expanded);
    void ExpandItemSubtree(Item item);
    void CollapseItemSubtree(Item item);
    void ExpandAllItems();
    void CollapseAllItems();

    // The selected item. Deleting it leaves no item selected; collapsing an
    // item above it selects that collapsed item instead.
    Item Selected() const noexcept { return selected_; }
    void SetSelected(Item item);
    Item DropTarget() const noexcept { return dropTarget_; }
    void SetDropTarget(Item item);

    // A caller's reference to an item that the tree sets to nullptr the moment
    // that item leaves the tree, whatever removes it.
    void WatchItemRef(Item* ref);
    void UnwatchItemRef(Item* ref) noexcept;

    void AddObserver(MenuTreeObserver* observer);
    void RemoveObserver(MenuTreeObserver* observer) noexcept;

    // While a BulkUpdate lives, observers hear nothing but one reset around
    // the whole update (loading a file into a shown tree, for instance).
    class BulkUpdate {
    public:
        explicit BulkUpdate(MenuTree& tree);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        MenuTree& tree_;
    };

private:
    MenuItem* Outer(Item parent) const noexcept { return parent ? parent : const_cast<MenuItem*>(&root_); }
    Item Public(MenuItem* node) const noexcept { return node == &root_ ? nullptr : node; }
    Item NewChild(MenuItem* parent, std::size_t row, std::string_view text);
    void Unlink(MenuItem* node) noexcept;
    void Link(MenuItem* parent, std::size_t row, MenuItem* node);
    void SetSubtreeExpanded(MenuItem* node, bool expanded) noexcept;
    void SetEveryExpandedFlag(bool expanded);
    void SelectCollapsedAncestor(Item item);
    void ReserveOneMore(MenuItem* parent);
    void FreeSubtree(MenuItem* node) noexcept;
    void FreeAll() noexcept;
    void ForgetRefs(MenuItem* node) noexcept;
    template <typename F> void Notify(F&& f);

    MenuItem root_;
    std::unique_ptr<ItemStore> store_;
    std::size_t count_ = 0;
    Item selected_ = nullptr;
    Item dropTarget_ = nullptr;
    std::vector<Item*> refs_;
    std::vector<MenuTreeObserver*> observers_;
    int bulkDepth_ = 0;
};

} // namespace qv
