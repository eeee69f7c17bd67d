#pragma once
// Menus brought in from other formats: a parameter file, JSON, an HTML list.
//
// Every importer reads its whole input into an ImportedMenu before anything
// else happens, so bad input fails before a tree is touched; only a complete
// menu is then fed to a sink (a tree builder, or any writer).

#include "base/exceptions.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Input that cannot be read as a menu. The message names the place: "Line 4:
// ..." for text formats, "Line 4, $[0].children[2].label: ..." for JSON.
class EImportError : public Exception {
    using Exception::Exception;
};

struct ImportedItem {
    std::int64_t level = 0; // 0 at the top; never more than one deeper than the item before
    std::string text;       // the item text, as the tree holds it
};

struct ImportedMenu {
    std::vector<ImportedItem> items; // in pre-order
    // What the input held that the menu cannot carry and was left out or
    // changed, one sentence each; empty when everything came over.
    std::vector<std::string> notes;

    // Plays the items as one event stream. Iterative: any depth.
    void Feed(MenuEventSink& sink) const;
};

// The brace syntax of a parameter file, with or without the surrounding
// PARAM element; any indentation and line ends.
ImportedMenu ImportParameterData(std::string_view data);

// An array of {"label", "url", "target", "separator", "children"} objects
// (and "text", which our own writer adds where the fields cannot carry an
// item text exactly). See docs/import-export.md.
ImportedMenu ImportJsonMenu(std::string_view data);

// Replaces every item of the tree by the menu: cleared and rebuilt inside one
// MenuTree::BulkUpdate, so observers hear one reset. The menu is complete
// before this is called, so nothing of the old tree goes before the new one
// is at hand.
void ReplaceMenuTree(MenuTree& tree, const ImportedMenu& menu);

// The 1-based line of the byte at offset: CR LF, LF and CR each end a line.
std::size_t LineAtOffset(std::string_view data, std::size_t offset);

} // namespace qv
