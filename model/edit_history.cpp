/*
 * Records every change the observed tree reports as Change records, groups them into steps, and
 * replays those steps backwards or forwards. Each Change holds row paths and packed item copies.
 * Observer callbacks feed Record, which appends to the open step; the step closes at once unless a
 * StepScope is alive. CloseStep then drops the redo stack, pushes the step onto the undo deque and
 * trims old steps to the byte limit. Undo and Redo pop a step, apply its changes with applying_
 * set so the callbacks ignore the history's own edits, and push it onto the other deque. A change
 * that cannot be kept sets lost_, and the next close empties the whole history.
 */
#include "model/edit_history.h"

#include "base/exceptions.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

// Only a fault of the history itself gets here: undo and redo keep every
// path valid as long as no change escapes the history.
[[noreturn]] void HistoryOutOfStep()
{
    // Replay catches this like any other error from applying a step, clears the history and lets
    // it go on.
    throw Exception("The undo history no longer fits the menu");
}

} // namespace

std::size_t EditHistory::Change::Bytes() const noexcept
{
    // Counts the Change object, four bytes per path level, and the raw bytes of both packs and
    // both texts. Example: a Text change at depth 2 renaming "ab" to "abc" costs sizeof(Change) +
    // 8 + 2 + 3.
    return sizeof(Change) + (at.size() + to.size()) * sizeof(std::uint32_t) + items.Bytes().size() +
           after.Bytes().size() + before.size() + text.size();
}

EditHistory::EditHistory(MenuTree& tree, std::size_t byteLimit) : tree_(tree), limit_(byteLimit)
{
    // From here on every tree change reaches the callbacks below. The destructor unregisters again
    // so the tree never calls into a destroyed history.
    tree_.AddObserver(this);
}

EditHistory::~EditHistory()
{
    tree_.RemoveObserver(this);
}

// ---- recording ----

EditHistory::Path EditHistory::PathOf(Item item) const
{
    // Climbs to the top level collecting each row, then reverses, so path[0] is the top-level row.
    // Example: the third child of the second top-level item gives {1, 2}; a null item gives an
    // empty path.
    Path path;
    for (Item i = item; i != nullptr; i = tree_.ParentItem(i))
        path.push_back(static_cast<std::uint32_t>(tree_.RowOf(i)));
    std::reverse(path.begin(), path.end());
    return path;
}

void EditHistory::Record(Change change)
{
    // Once the open step has missed a change, recording more of it is pointless: the close that
    // follows empties the history anyway.
    if (lost_)
        return;
    const std::size_t bytes = change.Bytes();
    // A single change larger than the whole budget can never be kept, so it is handled like one
    // that could not be recorded.
    if (bytes > limit_) {
        Lose();
        return;
    }
    open_.changes.push_back(std::move(change));
    open_.bytes += bytes;
    // Outside any StepScope each change is a step of its own.
    if (scopes_ == 0)
        CloseStep();
}

void EditHistory::Lose() noexcept
{
    lost_ = true;
    // Inside a scope the emptying waits for the outermost StepScope to close; Record ignores
    // everything until then.
    if (scopes_ == 0)
        CloseStep();
}

void EditHistory::CloseStep()
{
    // Everything goes, not just this step: earlier steps' paths assume this step happened and
    // could not be undone in order without it.
    if (lost_) {
        Clear();
        return;
    }
    // A scope that recorded nothing adds no empty step.
    if (open_.changes.empty())
        return;
    // A new change makes the undone steps unreachable.
    for (const Step& step : redo_)
        bytes_ -= step.bytes;
    redo_.clear();
    bytes_ += open_.bytes;
    undo_.push_back(std::move(open_));
    // open_ was moved from; resetting it gives the next step empty changes and zero bytes.
    open_ = Step();
    Trim();
}

void EditHistory::Trim() noexcept
{
    // Whole steps go from the oldest end, so the remaining ones still lead in order up to the
    // present tree.
    while (bytes_ > limit_ && !undo_.empty()) {
        bytes_ -= undo_.front().bytes;
        undo_.pop_front();
    }
}

void EditHistory::Clear() noexcept
{
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    // scopes_ is left alone, so a StepScope alive during Clear still closes normally.
    open_ = Step();
    lost_ = false;
    // Forgetting an announced text edit makes its ItemTextChanged mark the history lost rather
    // than record a before-text from an emptied history.
    oldTextItem_ = nullptr;
    oldText_.clear();
}

EditHistory::StepScope::StepScope(EditHistory& history) : history_(history)
{
    ++history_.scopes_;
}

EditHistory::StepScope::~StepScope()
{
    // Scopes nest; only the outermost destructor closes the step, so nested commands still make
    // one undo step.
    if (--history_.scopes_ == 0)
        history_.CloseStep();
}

void EditHistory::ItemInserted(Item item)
{
    // Edits the history makes while replaying must not become new steps, or CloseStep would wipe
    // the redo stack.
    if (applying_)
        return;
    // A new item has no children yet: its text is all there is to keep.
    Change change{Change::Insert, PathOf(item), {}, {}, {}, {}, {}};
    // Packing stops at the byte limit, so a too-large item costs little before it is marked lost.
    if (auto pack = ItemPack::Of(tree_, item, 1, limit_)) {
        change.items = std::move(*pack);
        Record(std::move(change));
    } else {
        Lose();
    }
}

void EditHistory::ItemAboutToBeRemoved(Item item)
{
    if (applying_)
        return;
    // The pack is taken before the removal, while the item and its subtree can still be read; undo
    // inserts it again at the same path.
    if (auto pack = ItemPack::Of(tree_, item, 1, limit_))
        Record({Change::Remove, PathOf(item), {}, std::move(*pack), {}, {}, {}});
    else
        Lose();
}

void EditHistory::ItemAboutToBeMoved(Item item, Item, std::size_t)
{
    // The source path must be taken now; after the move the item's rows only give its new place.
    // ItemMoved pairs it with the destination.
    if (!applying_)
        movingFrom_ = PathOf(item);
}

void EditHistory::ItemMoved(Item item)
{
    if (!applying_)
        Record({Change::Move, std::move(movingFrom_), PathOf(item), {}, {}, {}, {}});
}

void EditHistory::ItemTextAboutToChange(Item item)
{
    if (applying_)
        return;
    oldTextItem_ = item;
    // The old text is copied now, because the item holds only the new text when ItemTextChanged
    // arrives.
    oldText_.assign(tree_.ItemText(item));
}

void EditHistory::ItemTextChanged(Item item)
{
    if (applying_)
        return;
    // A change notice without its announcement has no known before-text, so it cannot be undone.
    if (item != oldTextItem_) {
        Lose();
        return;
    }
    oldTextItem_ = nullptr;
    if (tree_.ItemText(item) == oldText_)
        return; // nothing changed, nothing to undo
    Record({Change::Text, PathOf(item), {}, {}, {}, std::move(oldText_), std::string(tree_.ItemText(item))});
    // oldText_ was moved from; assigning puts it back into a defined empty state.
    oldText_ = std::string();
}

void EditHistory::TreeReset()
{
    // A reset reports no single changes, so no recorded path can be trusted afterwards.
    if (!applying_)
        Clear();
}

// ---- commands that record themselves ----

namespace {

class ApplyingScope {
public:
    explicit ApplyingScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on every exit, exceptions included, so recording resumes after a failed
    // apply.
    ~ApplyingScope() { flag_ = false; }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;

private:
    bool& flag_;
};

// Replaces every item by the pack's; if the tree refuses an item, the old
// items are put back (their memory has just been given back, so they fit).
void ReplaceItems(MenuTree& tree, const ItemPack& next, const ItemPack& previous)
{
    // Observers hear one reset instead of a signal per item; this history ignores it because every
    // caller has applying_ set.
    MenuTree::BulkUpdate bulk(tree);
    tree.ClearItems();
    try {
        InsertItemPack(tree, nullptr, 0, next);
    } catch (...) {
        tree.ClearItems();
        InsertItemPack(tree, nullptr, 0, previous);
        throw;
    }
}

} // namespace

Item EditHistory::InsertItems(Item parent, std::size_t row, const ItemPack& pack)
{
    // An empty pack inserts nothing, so there is no first item whose path could be recorded.
    if (pack.Empty())
        return nullptr;
    Item first = nullptr;
    {
        // The tree's own insert notices are ignored here, so the pack is recorded once as a whole.
        // Undo later deletes TopLevelCount items at first's path.
        ApplyingScope applying(applying_);
        first = InsertItemPack(tree_, parent, row, pack);
    }
    Record({Change::Insert, PathOf(first), {}, pack, {}, {}, {}});
    return first;
}

void EditHistory::ReplaceAllItems(const MenuTree& replacement)
{
    ItemPack before = *ItemPack::OfTree(tree_);
    ItemPack after = *ItemPack::OfTree(replacement);
    {
        ApplyingScope applying(applying_);
        ReplaceItems(tree_, after, before);
    }
    // items holds the tree before and after the tree afterwards, so undo and redo hand the same
    // two packs to ReplaceItems in swapped roles.
    Record({Change::Replace, {}, {}, std::move(before), std::move(after), {}, {}});
}

// ---- undo and redo ----

Item EditHistory::ParentAt(const Path& path, Item moving) const
{
    Item parent = nullptr;
    // Walks every level but the last. When moving sits among the children being walked, rows at or
    // past it shift up by one. Example: moving is top-level row 1 and the path is {2, 0}; row 2
    // becomes 3.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        std::size_t row = path[i];
        if (moving != nullptr && tree_.ParentItem(moving) == parent && row >= tree_.RowOf(moving))
            ++row;
        parent = tree_.ChildAt(parent, row);
        if (parent == nullptr)
            HistoryOutOfStep();
    }
    return parent;
}

Item EditHistory::ItemAt(const Path& path) const
{
    // An empty path names no item, so it counts as the history being out of step.
    if (path.empty())
        HistoryOutOfStep();
    const Item item = tree_.ChildAt(ParentAt(path), path.back());
    if (item == nullptr)
        HistoryOutOfStep();
    return item;
}

Item EditHistory::Apply(const Change& change, bool forward)
{
    const auto insert = [&]() -> Item {
        const Item parent = ParentAt(change.at);
        // A row equal to the child count appends; anything larger would leave a gap.
        if (change.at.back() > tree_.ChildCount(parent))
            HistoryOutOfStep();
        return InsertItemPack(tree_, parent, change.at.back(), change.items);
    };
    const auto remove = [&] {
        // Each deletion moves the pack's next top-level item into the same path. Example: a pack
        // of 3 inserted at {0, 4} is removed by deleting at {0, 4} three times.
        for (std::size_t n = change.items.TopLevelCount(); n > 0; --n)
            tree_.DeleteItem(ItemAt(change.at));
    };
    switch (change.kind) {
    case Change::Insert:
        if (forward)
            return insert();
        remove();
        return nullptr;
    case Change::Remove:
        // Remove mirrors Insert: the same pack and path with the direction swapped.
        if (!forward)
            return insert();
        remove();
        return nullptr;
    case Change::Text: {
        const Item item = ItemAt(change.at);
        tree_.SetItemText(item, forward ? change.text : change.before);
        return item;
    }
    case Change::Move: {
        const Path& from = forward ? change.at : change.to;
        const Path& to = forward ? change.to : change.at;
        const Item item = ItemAt(from);
        const Item parent = ParentAt(to, item);
        // A move into the item itself or below it cannot be made, so such a target counts as the
        // history being out of step.
        if (parent == item || tree_.IsAncestorOf(item, parent))
            HistoryOutOfStep();
        tree_.MoveItemTo(item, parent, to.back());
        return item;
    }
    case Change::Replace:
        // The pack being left serves as ReplaceItems' fallback when the tree refuses an item.
        ReplaceItems(tree_, forward ? change.after : change.items, forward ? change.items : change.after);
        return nullptr;
    }
    return nullptr;
}

bool EditHistory::Replay(std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    if (from.empty())
        return false;
    // The step leaves its deque before applying. On a throw Clear empties both deques, so the step
    // is lost either way.
    Step step = std::move(from.back());
    from.pop_back();
    Item restored = nullptr;
    try {
        ApplyingScope applying(applying_);
        const auto apply = [&](const Change& change) {
            if (Item item = Apply(change, forward))
                restored = item;
        };
        // Undo runs the changes in reverse, since each change's paths assume the earlier changes
        // of its step were done.
        if (forward)
            std::for_each(step.changes.begin(), step.changes.end(), apply);
        else
            std::for_each(step.changes.rbegin(), step.changes.rend(), apply);
    } catch (...) {
        Clear();
        throw;
    }
    to.push_back(std::move(step));
    // The item chosen is the one from the last change to return an item; a step of removals only
    // selects nothing. This runs after applying_ is cleared again.
    if (restored != nullptr)
        tree_.SetSelected(restored);
    return true;
}

bool EditHistory::Undo()
{
    return Replay(undo_, redo_, false);
}

bool EditHistory::Redo()
{
    return Replay(redo_, undo_, true);
}

} // namespace qv
