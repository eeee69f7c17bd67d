/*
 * Holds what the importers share: replaying an ImportedMenu as enter and leave events, rebuilding
 * a tree from it, and turning a byte offset into a line number for error messages.
 */
#include "import/menu_import.h"

namespace qv {

void ImportedMenu::Feed(MenuEventSink& sink) const
{
    std::int64_t open = 0; // submenus entered and not yet left
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ImportedItem& item = items[i];
        // Leaves one submenu for each level the next item climbs. Example: an item at level 0
        // after one at level 2 first emits LeaveItem(1), then LeaveItem(0).
        while (open > item.level)
            sink.LeaveItem(--open);
        // An item has children exactly when the item after it is deeper.
        const bool hasChildren = i + 1 < items.size() && items[i + 1].level > item.level;
        sink.EnterItem(item.level, item.text, hasChildren);
        if (hasChildren)
            ++open;
    }
    while (open > 0)
        sink.LeaveItem(--open);
}

void ReplaceMenuTree(MenuTree& tree, const ImportedMenu& menu)
{
    MenuTree::BulkUpdate bulk(tree);
    tree.ClearItems();
    MenuTreeBuilder builder(tree);
    menu.Feed(builder);
}

std::size_t LineAtOffset(std::string_view data, std::size_t offset)
{
    std::size_t line = 1;
    const std::size_t end = offset < data.size() ? offset : data.size();
    for (std::size_t i = 0; i < end; ++i) {
        // A CR counts only when no LF follows it, so CR LF counts as a single line end.
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace qv
