#pragma once
// A menu as one stream of pre-order events: every reader and writer of a
// menu speaks it, so a tree, a project file's bytes or an importer can feed
// any writer, and no writer walks a tree of its own.
//
// For each item, in depth-first order: EnterItem(level, text, hasChildren);
// then, for an item entered with hasChildren, its children's events; then
// LeaveItem(level) once for that item. Items without children get no
// LeaveItem. Levels start at 0 for the top level; a stream never jumps down
// more than one level at a time.

#include "base/file_io.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class MenuTree;
class MenuItem;

class MenuEventSink {
public:
    virtual ~MenuEventSink() = default;
    // text is valid only during the call.
    virtual void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) = 0;
    // The submenu entered at this level is complete.
    virtual void LeaveItem(std::int64_t level) = 0;
};

// Walks the chain of siblings starting at first, each with its subtree;
// first's level is reported as firstLevel. Iterative: any depth.
void WalkMenuItems(const MenuTree& tree, MenuItem* first, std::int64_t firstLevel, MenuEventSink& sink);

// The whole tree, from its first top-level item at level 0.
void WalkMenuTree(const MenuTree& tree, MenuEventSink& sink);

// Writes the whole tree with a writer that frames its output with Begin()
// and End(); Args are what the writer takes after its output.
template <class Writer, class Output, class... Args>
void WriteMenuTree(const MenuTree& tree, Output& out, Args&&... args)
{
    Writer writer(out, std::forward<Args>(args)...);
    writer.Begin();
    WalkMenuTree(tree, writer);
    writer.End();
}

// The same into a file, which replaces the old one only once the whole menu
// is written (AtomicFileWriter).
template <class Writer, class... Args>
void WriteMenuFile(const MenuTree& tree, const std::string& fileName, Args&&... args)
{
    AtomicFileWriter file(fileName);
    WriteMenuTree<Writer>(tree, file, std::forward<Args>(args)...);
    file.Commit();
}

// Builds items from a stream: each entered item is appended under the submenu
// that is open at its level, after the items already there (a stream's level
// 0 lands after the tree's existing top-level items). It neither clears the
// tree nor opens a bulk update; callers that replace a tree do both.
class MenuTreeBuilder final : public MenuEventSink {
public:
    explicit MenuTreeBuilder(MenuTree& tree) : tree_(tree) {}
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override;
    void LeaveItem(std::int64_t level) override;

private:
    MenuTree& tree_;
    std::vector<MenuItem*> open_; // the submenus entered and not yet left
};

} // namespace qv
