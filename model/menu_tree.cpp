/*
 * Keeps the menu forest under a hidden root node whose children are the top-level items. Each node
 * knows its parent and its row in the parent's child list, so sibling lookups, levels and order
 * walks climb parent links instead of recursing. Item memory comes from an ItemStore. Insertions
 * and moves reserve room before touching links, and observers hear before and after each change
 * unless a BulkUpdate is open. Deletion and clearing null every watched reference, the selection
 * and drop target included, before nodes are destroyed.
 */
#include "model/menu_tree.h"

#include "base/exceptions.h"
#include "model/item_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace qv {

namespace {

constexpr const char* kInsertFailed = "Unable to insert an item";

} // namespace

// While any BulkUpdate is open every notification is dropped; the BulkUpdate sends the one reset
// pair itself.
template <typename F> void MenuTree::Notify(F&& f)
{
    if (bulkDepth_ != 0)
        return;
    for (auto* observer : observers_)
        f(*observer);
}

MenuTree::MenuTree() : store_(std::make_unique<ItemStore>())
{
    // Selection and drop target are watched like callers' references, so deleting their item
    // clears them with no special case.
    refs_.push_back(&selected_);
    refs_.push_back(&dropTarget_);
}

MenuTree::~MenuTree()
{
    observers_.clear();
    FreeAll();
}

void MenuTree::FreeAll() noexcept
{
    // Everything goes: the blocks go back in one piece. Only long texts have
    // memory of their own, and only then is every item visited.
    for (Item* ref : refs_)
        *ref = nullptr;
    // Items are disposed one by one only when some hold long texts; this walk reads the child
    // lists, so it must run before root_'s list is reset below.
    if (store_->LongTextCount() > 0)
        for (Item item = FirstTopLevelItem(); item != nullptr; item = NextItemInOrder(item))
            store_->Dispose(item);
    root_.children_ = ChildList();
    count_ = 0;
    // Blocks go back in one piece only after count_ and root_'s list no longer point into them.
    store_->Release();
}

Item MenuTree::FirstTopLevelItem() const noexcept
{
    return root_.children_.empty() ? nullptr : root_.children_.front();
}

Item MenuTree::NextSiblingItem(Item item) const noexcept
{
    const auto& siblings = item->parent_->children_;
    // row_ makes this constant time; a top-level item's parent_ is root_, so the same code serves
    // every level.
    return item->row_ + 1 < siblings.size() ? siblings[item->row_ + 1] : nullptr;
}

Item MenuTree::FirstChildItem(Item item) const noexcept
{
    return item->children_.empty() ? nullptr : item->children_.front();
}

Item MenuTree::ParentItem(Item item) const noexcept
{
    // A top-level item reports nullptr, never the hidden root.
    return Public(item->parent_);
}

std::size_t MenuTree::ItemLevel(Item item) const noexcept
{
    std::size_t level = 0;
    // Counts parents up to the root: a top-level item gives 0, its child 1.
    for (auto* p = item->parent_; p != &root_; p = p->parent_)
        ++level;
    return level;
}

Item MenuTree::NextItemInOrder(Item item) const noexcept
{
    std::size_t level = 0;
    return NextItemInOrder(item, level);
}

Item MenuTree::NextItemInOrder(Item item, std::size_t& level) const noexcept
{
    // Pre-order successor: the first child if there is one, else the next sibling of the nearest
    // node upward that has one. Example: from C, the last child of P, the last child of top-level
    // A, with B after A: two climbs return B and level falls from 2 to 0.
    if (!item->children_.empty()) {
        ++level;
        return item->children_.front();
    }
    for (const MenuItem* node = item; node != &root_; node = node->parent_) {
        const auto& siblings = node->parent_->children_;
        if (node->row_ + 1 < siblings.size())
            return siblings[node->row_ + 1];
        // Stopping at a top-level node ends the walk after the last item and keeps level from
        // dropping below 0.
        if (node->parent_ == &root_)
            break;
        --level;
    }
    return nullptr;
}

std::size_t MenuTree::ChildCount(Item parent) const noexcept
{
    return Outer(parent)->children_.size();
}

Item MenuTree::ChildAt(Item parent, std::size_t row) const noexcept
{
    const auto& children = Outer(parent)->children_;
    // A row past the end yields nullptr instead of reading beyond the list.
    return row < children.size() ? children[row] : nullptr;
}

bool MenuTree::IsAncestorOf(Item ancestor, Item item) const noexcept
{
    if (ancestor == nullptr || item == nullptr)
        return false;
    // The walk starts at item's parent, so an item is never its own ancestor.
    for (auto* p = item->parent_; p != &root_; p = p->parent_)
        if (p == ancestor)
            return true;
    return false;
}

// Makes room for one more child without moving anything yet, so that the
// insertion that follows cannot fail half-way.
void MenuTree::ReserveOneMore(MenuItem* parent)
{
    // Only a full list grows; afterwards Link shifts entries without allocating.
    if (parent->children_.size_ == parent->children_.capacity_)
        store_->GrowChildren(parent->children_);
}

void MenuTree::Link(MenuItem* parent, std::size_t row, MenuItem* node)
{
    ChildList& children = parent->children_; // has room (ReserveOneMore)
    MenuItem** data = children.data_;
    // Shifts later pointers one place right, then renumbers from the insertion row: putting x at
    // row 1 of [a,b,c] gives [a,x,b,c] with rows 0 to 3.
    std::memmove(data + row + 1, data + row, (children.size_ - row) * sizeof(MenuItem*));
    data[row] = node;
    ++children.size_;
    node->parent_ = parent;
    for (std::size_t i = row; i < children.size_; ++i)
        data[i]->row_ = static_cast<std::uint32_t>(i);
}

void MenuTree::Unlink(MenuItem* node) noexcept
{
    ChildList& children = node->parent_->children_;
    MenuItem** data = children.data_;
    const std::size_t row = node->row_;
    // The removed node keeps its old parent_ and row_ until Link sets them or it is freed.
    std::memmove(data + row, data + row + 1, (children.size_ - row - 1) * sizeof(MenuItem*));
    --children.size_;
    for (std::size_t i = row; i < children.size_; ++i)
        data[i]->row_ = static_cast<std::uint32_t>(i);
}

Item MenuTree::NewChild(MenuItem* parent, std::size_t row, std::string_view text)
{
    MenuItem* raw = nullptr;
    // Both steps that can throw run before any observer hears of the insertion, so a failure
    // leaves tree and views as they were; bad_alloc becomes EOutOfResources.
    try {
        ReserveOneMore(parent);
        raw = store_->Create(text);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kInsertFailed);
    }
    // Observers get the public parent, nullptr for the top level, and the row the item will take.
    Notify([&](MenuTreeObserver& o) { o.ItemAboutToBeInserted(Public(parent), row); });
    Link(parent, row, raw);
    ++count_;
    Notify([&](MenuTreeObserver& o) { o.ItemInserted(raw); });
    return raw;
}

Item MenuTree::InsertItemBefore(Item reference, std::string_view text)
{
    if (reference == nullptr)
        return NewChild(&root_, root_.children_.size(), text);
    // The new item takes the reference's row and pushes the reference down one.
    return NewChild(reference->parent_, reference->row_, text);
}

Item MenuTree::AppendChildItem(Item parent, std::string_view text)
{
    MenuItem* outer = Outer(parent);
    return NewChild(outer, outer->children_.size(), text);
}

void MenuTree::SetItemText(Item item, std::string_view text)
{
    // Observers still see the old text before the store replaces it.
    Notify([&](MenuTreeObserver& o) { o.ItemTextAboutToChange(item); });
    store_->SetText(item, text);
    Notify([&](MenuTreeObserver& o) { o.ItemTextChanged(item); });
}

void MenuTree::ForgetRefs(MenuItem* node) noexcept
{
    for (Item* ref : refs_)
        if (*ref == node)
            *ref = nullptr;
}

void MenuTree::FreeSubtree(MenuItem* start) noexcept
{
    // Post-order through the parent links: no stack, so no depth and no
    // shortage of memory can stop a free half-way.
    MenuItem* node = start;
    // Always descends to the last child, so destroying a leaf and shrinking its parent's size_ by
    // one removes exactly that back entry; start goes last, its own slot already removed by
    // Unlink.
    for (;;) {
        if (!node->children_.empty()) {
            node = node->children_.back();
            continue;
        }
        MenuItem* parent = node->parent_;
        // Watched references are cleared before the memory returns to the store.
        ForgetRefs(node);
        store_->Destroy(node);
        --count_;
        if (node == start)
            break;
        --parent->children_.size_;
        node = parent;
    }
    // Freeing the last item resets root_'s list and releases the store as FreeAll does.
    if (count_ == 0) {
        root_.children_ = ChildList();
        store_->Release();
    }
}

void MenuTree::DeleteItem(Item item)
{
    // SelectionChanged follows only if ForgetRefs actually cleared the selection.
    const Item selectedBefore = selected_;
    Notify([&](MenuTreeObserver& o) { o.ItemAboutToBeRemoved(item); });
    MenuItem* parent = item->parent_;
    // Parent and row are kept before Unlink for the after-notice.
    const std::size_t row = item->row_;
    Unlink(item);
    // A parent left without children is marked collapsed.
    if (parent->children_.empty())
        parent->expanded_ = false;
    FreeSubtree(item);
    Notify([&](MenuTreeObserver& o) { o.ItemRemoved(Public(parent), row); });
    if (selected_ != selectedBefore)
        Notify([](MenuTreeObserver& o) { o.SelectionChanged(); });
}

void MenuTree::ClearItems()
{
    // FreeAll clears the selection, so SelectionChanged follows only if there was one.
    const bool hadSelection = selected_ != nullptr;
    Notify([](MenuTreeObserver& o) { o.TreeAboutToBeReset(); });
    FreeAll();
    Notify([](MenuTreeObserver& o) { o.TreeReset(); });
    if (hadSelection)
        Notify([](MenuTreeObserver& o) { o.SelectionChanged(); });
}

void MenuTree::MoveItemBefore(Item item, Item destination)
{
    // Moving an item into its own subtree is refused without notice.
    if (IsAncestorOf(item, destination))
        return;

    MenuItem* newParent = destination->parent_;
    // In place when the item is the destination or already stands right before it: with siblings
    // [a,b], moving a before b changes no links.
    const bool inPlace =
        destination == item || (destination->row_ > 0 && newParent->children_[destination->row_ - 1] == item);
    if (!inPlace) {
        // Within one parent, Unlink frees a slot before Link needs it, so no reservation is made.
        if (newParent != item->parent_) {
            try {
                ReserveOneMore(newParent);
            } catch (const std::bad_alloc&) {
                throw EOutOfResources(kInsertFailed);
            }
        }
        const std::size_t destinationRow = destination->row_;
        Notify([&](MenuTreeObserver& o) { o.ItemAboutToBeMoved(item, Public(newParent), destinationRow); });
        MenuItem* oldParent = item->parent_;
        Unlink(item);
        if (oldParent->children_.empty())
            oldParent->expanded_ = false;
        // The destination has not moved, but its row has when the item stood
        // before it under the same parent.
        Link(newParent, destination->row_, item);
        Notify([&](MenuTreeObserver& o) { o.ItemMoved(item); });
    }
    // A relinked item, or one moved before itself, ends up collapsed with all its subtree.
    if (destination == item || !inPlace) {
        SetSubtreeExpanded(item, false);
        Notify([&](MenuTreeObserver& o) { o.ExpansionChanged(item); });
    }
    // The new parent opens so the moved item shows; top-level items have no parent to open.
    if (MenuItem* parent = item->parent_; parent != &root_ && !parent->expanded_) {
        parent->expanded_ = true;
        Notify([&](MenuTreeObserver& o) { o.ExpansionChanged(parent); });
    }
}

void MenuTree::MoveItemTo(Item item, Item newParent, std::size_t row)
{
    MenuItem* outer = Outer(newParent);
    MenuItem* oldParent = item->parent_;
    // Same parent and same row: nothing moves and no one is told.
    if (outer == oldParent && row == item->row_)
        return;
    if (outer != oldParent) {
        try {
            ReserveOneMore(outer);
        } catch (const std::bad_alloc&) {
            throw EOutOfResources(kInsertFailed);
        }
    }
    // Qt's convention counts the destination before the item leaves.
    const std::size_t destinationRow = outer == oldParent && row > item->row_ ? row + 1 : row;
    // Example: in one parent, an item at row 1 going to row 3 is announced with destination row 4.
    Notify([&](MenuTreeObserver& o) { o.ItemAboutToBeMoved(item, newParent, destinationRow); });
    Unlink(item);
    if (oldParent->children_.empty())
        oldParent->expanded_ = false;
    // row counts after Unlink, so it may equal the child count to append.
    Link(outer, row, item);
    Notify([&](MenuTreeObserver& o) { o.ItemMoved(item); });
}

void MenuTree::SetExpanded(Item item, bool expanded)
{
    // An unchanged flag sends nothing; a collapse may then pull the selection up to item.
    if (item->expanded_ == expanded)
        return;
    item->expanded_ = expanded;
    Notify([&](MenuTreeObserver& o) { o.ExpandedFlagChanged(item); });
    SelectCollapsedAncestor(item);
}

void MenuTree::SetSubtreeExpanded(MenuItem* start, bool expanded) noexcept
{
    // Pre-order over the subtree; leaves keep their flag.
    MenuItem* node = start;
    for (;;) {
        if (!node->children_.empty()) {
            node->expanded_ = expanded;
            node = node->children_.front();
            continue;
        }
        // At a leaf, climbs while the node is a last child, stopping at start so the walk never
        // leaves the subtree, then steps to the next sibling.
        while (node != start && node->row_ + 1 >= node->parent_->children_.size())
            node = node->parent_;
        if (node == start)
            return;
        node = node->parent_->children_[node->row_ + 1];
    }
}

void MenuTree::ExpandItemSubtree(Item item)
{
    SetSubtreeExpanded(item, true);
    Notify([&](MenuTreeObserver& o) { o.ExpansionChanged(item); });
}

void MenuTree::CollapseItemSubtree(Item item)
{
    SetSubtreeExpanded(item, false);
    Notify([&](MenuTreeObserver& o) { o.ExpansionChanged(item); });
    // A selection beneath the collapsed item moves up to it.
    SelectCollapsedAncestor(item);
}

void MenuTree::SelectCollapsedAncestor(Item item)
{
    // As in a desktop tree: closing a submenu that holds the selected item
    // selects the submenu instead of leaving the selection out of sight.
    if (!item->expanded_ && IsAncestorOf(item, selected_)) {
        selected_ = item;
        Notify([](MenuTreeObserver& o) { o.SelectionChanged(); });
    }
}

void MenuTree::ExpandAllItems()
{
    SetEveryExpandedFlag(true);
}

void MenuTree::CollapseAllItems()
{
    SetEveryExpandedFlag(false);
    // A selection below the top level moves to its top-level ancestor, the only level still shown.
    if (selected_ != nullptr && selected_->parent_ != &root_) {
        MenuItem* top = selected_;
        while (top->parent_ != &root_)
            top = top->parent_;
        SetSelected(top);
    }
}

// Observers hear one change of the whole tree, not one per submenu.
void MenuTree::SetEveryExpandedFlag(bool expanded)
{
    // An empty tree sends no notification.
    if (root_.children_.empty())
        return;
    for (auto* top : root_.children_)
        SetSubtreeExpanded(top, expanded);
    // One ExpansionChanged(nullptr) covers every top-level subtree.
    Notify([](MenuTreeObserver& o) { o.ExpansionChanged(nullptr); });
}

void MenuTree::SetSelected(Item item)
{
    // Selecting the same item again notifies no one.
    if (selected_ == item)
        return;
    selected_ = item;
    Notify([](MenuTreeObserver& o) { o.SelectionChanged(); });
}

void MenuTree::SetDropTarget(Item item)
{
    // Setting the same drop target again notifies no one.
    if (dropTarget_ == item)
        return;
    dropTarget_ = item;
    Notify([](MenuTreeObserver& o) { o.DropTargetChanged(); });
}

void MenuTree::WatchItemRef(Item* ref)
{
    // A reference watched twice is kept once, so one UnwatchItemRef removes it.
    if (std::find(refs_.begin(), refs_.end(), ref) == refs_.end())
        refs_.push_back(ref);
}

void MenuTree::UnwatchItemRef(Item* ref) noexcept
{
    refs_.erase(std::remove(refs_.begin(), refs_.end(), ref), refs_.end());
}

void MenuTree::AddObserver(MenuTreeObserver* observer)
{
    // An observer added twice is kept once, so it hears each change once.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void MenuTree::RemoveObserver(MenuTreeObserver* observer) noexcept
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

MenuTree::BulkUpdate::BulkUpdate(MenuTree& tree) : tree_(tree)
{
    // Only the outermost BulkUpdate sends TreeAboutToBeReset; nested ones just raise the depth.
    if (tree_.bulkDepth_ == 0)
        for (auto* o : tree_.observers_)
            o->TreeAboutToBeReset();
    ++tree_.bulkDepth_;
}

MenuTree::BulkUpdate::~BulkUpdate()
{
    // Only the last BulkUpdate to end sends TreeReset, so nested updates give one reset pair.
    if (--tree_.bulkDepth_ == 0)
        for (auto* o : tree_.observers_)
            o->TreeReset();
}

} // namespace qv
