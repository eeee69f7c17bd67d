#pragma once
// The project file: the menu tree as plain text, one item a line, one tab per
// level before the item text, CR LF after every line, no header.

#include "base/file_io.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Writes the whole tree to fileName in the strict form. The old file is
// replaced only once the new one is complete, flushed and closed, and it keeps
// its permissions. Throws EFCreateError "Cannot create file %s" when the file
// cannot be created (read-only file, folder missing or not writable) and
// EInOutError when a write fails; either way an existing file is left as it was.
// The tree is not changed.
void SaveProjectFile(const MenuTree& tree, const std::string& fileName);

// Replaces the tree's items by those of fileName. The file is read whole (up
// to its first NUL byte, which ends the text) before the tree is touched: EFOpenError "Cannot open file %s"
// and EInOutError (a failed or short read) leave the tree as it was. Then the tree is cleared and filled
// inside one MenuTree::BulkUpdate, so observers hear a single reset. A line more than one level deeper than
// the item before it throws ETreeViewError "Invalid level (%d) for item "%s""; the items of the lines before
// it stay. All loaded items are collapsed.
void LoadProjectFile(MenuTree& tree, const std::string& fileName);

// The same without the file. WriteProjectData writes the strict form to out.
// ParseProjectData reads the wide form and appends its items after the tree's
// existing items (the first line always lands at the top level), with the
// same level rule and error; it neither clears the tree nor opens a bulk update.
void WriteProjectData(const MenuTree& tree, ByteSink& out);
void ParseProjectData(MenuTree& tree, std::string_view data);

// Writes the strict form from a stream of menu events: each entered item
// becomes one line of its level's tabs, its text and CR LF.
class ProjectFileWriter final : public MenuEventSink {
public:
    explicit ProjectFileWriter(ByteSink& out) : out_(out) {}
    // The format has neither header nor trailer; these keep the shape every
    // writer has, so a caller can drive any of them alike.
    void Begin() {}
    void End() {}
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override;
    void LeaveItem(std::int64_t) override {}

private:
    ByteSink& out_;
    std::string line_;
};

// Reads the wide form as it arrives, in pieces of any size, and turns it into
// menu events without building a tree. It holds one line of look-ahead
// (whether an item has children shows only on the next line) and the open
// submenus' count, so its memory is bounded by the longest line, not by the
// size of the file. The level rule is checked as each line arrives: a line
// more than one level deeper than the item before it throws ETreeViewError
// "Invalid level (%d) for item "%s""; the items before it have been
// delivered by then (the last one without children) and no submenu is left
// after the error. A NUL byte ends the text: Feed returns false from then
// on and reads nothing more.
class ProjectEventReader {
public:
    explicit ProjectEventReader(MenuEventSink& sink) : sink_(sink) {}
    bool Feed(std::string_view bytes);
    // The input is complete: delivers the last line and leaves every
    // submenu still open.
    void Finish();
    bool Ended() const noexcept { return ended_; }
    // Items delivered so far.
    std::uint64_t ItemCount() const noexcept { return items_; }

private:
    void Line(std::string_view line);
    void DeliverPending(bool hasChildren);
    void KeepPending();

    MenuEventSink& sink_;
    std::string_view pending_; // the look-ahead line's text
    std::string pendingStore_; // pending_'s bytes once their piece is gone
    bool hasPending_ = false;
    std::int64_t pendingLevel_ = 0;
    std::string partial_;  // the start of a line whose end has not arrived
    bool afterCr_ = false; // the last piece ended in CR: an LF now belongs to it
    bool ended_ = false;
    std::uint64_t items_ = 0;
};

// The whole text at once: the same events and errors.
void ReadProjectEvents(std::string_view data, MenuEventSink& sink);

} // namespace qv
