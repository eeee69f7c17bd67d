#include "model/menu_events.h"

#include "model/menu_tree.h"

namespace qv {

void WalkMenuItems(const MenuTree& tree, Item first, std::int64_t firstLevel, MenuEventSink& sink)
{
    // Parent links bring the walk back up, so it needs no stack; openSubmenus
    // says how far up it may climb before it leaves the chain it was given.
    Item item = first;
    std::int64_t level = firstLevel;
    std::size_t openSubmenus = 0;
    while (item != nullptr) {
        const bool hasChildren = tree.HasChildItems(item);
        sink.EnterItem(level, tree.ItemText(item), hasChildren);
        if (hasChildren) {
            ++openSubmenus;
            ++level;
            item = tree.FirstChildItem(item);
            continue;
        }
        Item next = tree.NextSiblingItem(item);
        while (next == nullptr && openSubmenus > 0) {
            item = tree.ParentItem(item);
            --openSubmenus;
            --level;
            sink.LeaveItem(level);
            next = tree.NextSiblingItem(item);
        }
        item = next;
    }
}

void WalkMenuTree(const MenuTree& tree, MenuEventSink& sink)
{
    if (Item first = tree.FirstTopLevelItem())
        WalkMenuItems(tree, first, 0, sink);
}

void MenuTreeBuilder::EnterItem(std::int64_t, std::string_view text, bool hasChildren)
{
    const Item item = tree_.AppendChildItem(open_.empty() ? nullptr : open_.back(), text);
    if (hasChildren)
        open_.push_back(item);
}

void MenuTreeBuilder::LeaveItem(std::int64_t)
{
    if (!open_.empty())
        open_.pop_back();
}

} // namespace qv
