#pragma once
// One undo history for every change of a menu tree. It listens to the tree,
// so each change is recorded whoever makes it (a button, a drag, in-place
// editing, a keyboard command) and no command needs to know about it.
//
// Positions are kept as paths of rows from the top level, never as item
// handles: an undone deletion brings back new items, and every path stays
// right because steps are undone and redone strictly in order. Expanding,
// collapsing and selecting are no changes and are not recorded.
//
// Memory is bounded by the bytes the history keeps (item texts, plus a few
// bytes of bookkeeping per item and per path level): when a new step takes
// it over the limit the oldest steps go first. A step that alone exceeds
// the limit cannot be kept, and since the steps before it could no longer be
// undone in order, the history is emptied then.
//
// Changes the tree makes inside a MenuTree::BulkUpdate (loading a project)
// tell the history nothing but "everything changed": it starts afresh.

#include "model/item_pack.h"
#include "model/menu_tree.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv {

class EditHistory final : private MenuTreeObserver {
public:
    static constexpr std::size_t kDefaultByteLimit = 64u << 20;

    explicit EditHistory(MenuTree& tree, std::size_t byteLimit = kDefaultByteLimit);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    bool CanUndo() const noexcept { return !undo_.empty(); }
    bool CanRedo() const noexcept { return !redo_.empty(); }
    std::size_t UndoCount() const noexcept { return undo_.size(); }
    std::size_t RedoCount() const noexcept { return redo_.size(); }
    std::size_t BytesKept() const noexcept { return bytes_; }
    std::size_t ByteLimit() const noexcept { return limit_; }

    // Undoes the last step (redoes the last undone one) and selects the item
    // it brings back or changes; false when there was none. When the tree refuses an item, the step's changes
    // made so far stay, the error goes on, and the history is emptied (its paths no longer fit the tree).
    bool Undo();
    bool Redo();
    void Clear() noexcept;

    // Inserts the pack's items at row `row` of parent as one step that keeps
    // the pack whole (instead of one record per inserted item).
    Item InsertItems(Item parent, std::size_t row, const ItemPack& pack);

    // Replaces every item of the tree by a copy of replacement's items as one
    // step that undo turns back: for commands that swap the whole menu (an
    // import). Observers hear a single reset.
    void ReplaceAllItems(const MenuTree& replacement);

    // Groups every change made while it lives into one step.
    class StepScope {
    public:
        explicit StepScope(EditHistory& history);
        ~StepScope();
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

    private:
        EditHistory& history_;
    };

private:
    using Path = std::vector<std::uint32_t>;
    struct Change {
        enum Kind : std::uint8_t { Insert, Remove, Text, Move, Replace } kind;
        Path at;        // Insert: where the items are; Remove: where they were; Text: the item; Move: from
        Path to;        // Move: where the item is afterwards
        ItemPack items; // Insert and Remove: the items; Replace: the tree before
        ItemPack after; // Replace: the tree afterwards
        std::string before; // Text
        std::string text;   // Text: afterwards
        std::size_t Bytes() const noexcept;
    };
    struct Step {
        std::vector<Change> changes;
        std::size_t bytes = 0;
    };

    // MenuTreeObserver
    void ItemInserted(Item item) override;
    void ItemAboutToBeRemoved(Item item) override;
    void ItemAboutToBeMoved(Item item, Item newParent, std::size_t destinationRow) override;
    void ItemMoved(Item item) override;
    void ItemTextAboutToChange(Item item) override;
    void ItemTextChanged(Item item) override;
    void TreeReset() override;

    Path PathOf(Item item) const;
    // The parent that a path's last row counts in; `moving`, when given, is
    // counted as if it had already left its place.
    Item ParentAt(const Path& path, Item moving = nullptr) const;
    Item ItemAt(const Path& path) const;
    void Record(Change change);
    void Lose() noexcept; // a change could not be recorded
    void CloseStep();
    void Trim() noexcept;
    Item Apply(const Change& change, bool forward);
    bool Replay(std::deque<Step>& from, std::deque<Step>& to, bool forward);

    MenuTree& tree_;
    std::size_t limit_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    std::size_t bytes_ = 0;
    Step open_;
    int scopes_ = 0;
    bool lost_ = false;     // the open step missed a change
    bool applying_ = false; // the history itself is changing the tree
    Path movingFrom_;
    std::string oldText_;
    Item oldTextItem_ = nullptr;
};

} // namespace qv
