#include "project/project_file.h"

#include "base/exceptions.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Indentation of the given number of tabs, written in slices of a fixed run
// so that no depth needs a buffer of its own.
void WriteTabs(ByteSink& out, std::size_t count)
{
    static const std::string tabs(1024, '\t');
    while (count > 0) {
        const std::size_t n = std::min(count, tabs.size());
        out.Write(std::string_view(tabs.data(), n));
        count -= n;
    }
}

// The next line of text starting at pos: a line ends at CR LF, LF or CR. An LF
// followed by a CR is two line ends, so a CR right after an LF starts an empty
// line of its own. Returns the line and moves pos past its line end.
std::string_view NextLine(std::string_view text, std::size_t& pos)
{
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    const char* p = begin;
    while (p != end && *p != '\n' && *p != '\r')
        ++p;
    const std::string_view line(begin, static_cast<std::size_t>(p - begin));
    if (p != end) {
        if (*p == '\r' && p + 1 != end && p[1] == '\n')
            ++p;
        ++p;
    }
    pos = static_cast<std::size_t>(p - text.data());
    return line;
}

Item Append(MenuTree& tree, Item parent, std::string_view text)
{
    std::string owned;
    try {
        owned.assign(text);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Unable to insert an item");
    }
    return tree.AppendChildItem(parent, std::move(owned));
}

}  // namespace

void WriteProjectData(const MenuTree& tree, ByteSink& out)
{
    std::size_t level = 0;
    for (Item item = tree.FirstTopLevelItem(); item != nullptr; item = tree.NextItemInOrder(item, level)) {
        WriteTabs(out, level);
        out.Write(tree.ItemText(item));
        out.Write(kLineEnd);
    }
}

void SaveProjectFile(const MenuTree& tree, const std::string& fileName)
{
    AtomicFileWriter file(fileName);
    WriteProjectData(tree, file);
    file.Commit();
}

void ParseProjectData(MenuTree& tree, std::string_view data)
{
    // A NUL byte ends the text.
    if (const void* nul = std::memchr(data.data(), '\0', data.size()))
        data = data.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - data.data()));

    // previous is the item appended last and level its level in the tree,
    // kept in step here because asking the tree costs a walk to the top.
    Item previous = nullptr;
    std::size_t level = 0;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::string_view line = NextLine(data, pos);
        const std::size_t indent = std::min(line.find_first_not_of("\t "), line.size());
        const std::string_view text = line.substr(indent);

        if (previous == nullptr) {
            previous = Append(tree, nullptr, text);
            level = 0;
        } else if (indent == level + 1) {
            previous = Append(tree, previous, text);
            level = indent;
        } else if (indent <= level) {
            // Climb to the ancestor at the new level (the previous item itself
            // when the level stays) and append after its subtree.
            Item anchor = previous;
            for (std::size_t up = level - indent; up > 0; --up)
                anchor = tree.ParentItem(anchor);
            previous = Append(tree, tree.ParentItem(anchor), text);
            level = indent;
        } else {
            throw ETreeViewError(FormatMessage("Invalid level (%d) for item \"%s\"",
                                               static_cast<long long>(indent), text));
        }
    }
}

void LoadProjectFile(MenuTree& tree, const std::string& fileName)
{
    // Everything that can go wrong with the file itself happens before the
    // tree is touched.
    const std::string data = ReadWholeFile(fileName);
    MenuTree::BulkUpdate bulk(tree);
    tree.ClearItems();
    ParseProjectData(tree, data);
}

}  // namespace qv
