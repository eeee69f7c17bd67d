#pragma once
// The project file: the menu tree as plain text, one item a line, one tab per
// level before the item text, CR LF after every line, no header.

#include "base/file_io.h"
#include "model/menu_tree.h"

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

// Replaces the tree's items by those of fileName. The file is read whole
// before the tree is touched: EFOpenError "Cannot open file %s" and
// EInOutError (a failed or short read) leave the tree as it was. Then the tree
// is cleared and filled inside one MenuTree::BulkUpdate, so observers hear a
// single reset. A line more than one level deeper than the item before it
// throws ETreeViewError "Invalid level (%d) for item "%s""; the items of the
// lines before it stay. All loaded items are collapsed.
void LoadProjectFile(MenuTree& tree, const std::string& fileName);

// The same without the file. WriteProjectData writes the strict form to out.
// ParseProjectData reads the wide form and appends its items after the tree's
// existing items (the first line always lands at the top level), with the
// same level rule and error; it neither clears the tree nor opens a bulk update.
void WriteProjectData(const MenuTree& tree, ByteSink& out);
void ParseProjectData(MenuTree& tree, std::string_view data);

} // namespace qv
