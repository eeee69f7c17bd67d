#include "project/project_file.h"

#include "base/exceptions.h"

#include <cstdint>
#include <cstring>

namespace qv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Finds the first CR, LF or NUL in [p, end), eight bytes at a time: a
// project file is mostly long runs of plain text between line ends.
const char* FindLineEnd(const char* p, const char* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    // Non-zero exactly when some byte of w is zero.
    const auto hasZeroByte = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        if (hasZeroByte(w) | hasZeroByte(w ^ (kOnes * '\n')) | hasZeroByte(w ^ (kOnes * '\r')))
            break;
        p += 8;
    }
    while (p != end && *p != '\n' && *p != '\r' && *p != '\0')
        ++p;
    return p;
}

} // namespace

void WriteProjectData(const MenuTree& tree, ByteSink& out)
{
    // Each line is put together first and handed over whole: one call per
    // item instead of three matters at a million items.
    std::string line;
    std::size_t level = 0;
    for (Item item = tree.FirstTopLevelItem(); item != nullptr; item = tree.NextItemInOrder(item, level)) {
        line.assign(level, '\t');
        line += tree.ItemText(item);
        line += kLineEnd;
        out.Write(line);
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
    // previous is the item appended last and level its level in the tree,
    // kept in step here because asking the tree costs a walk to the top.
    Item previous = nullptr;
    std::size_t level = 0;
    const char* p = data.data();
    const char* const end = p + data.size();
    while (p != end) {
        const char* lineEnd = FindLineEnd(p, end);
        // A NUL byte ends the text; what stands before it on its line is
        // still a line, but a NUL right after a line end starts none.
        const bool nul = lineEnd != end && *lineEnd == '\0';
        if (nul && lineEnd == p)
            break;

        const char* textBegin = p;
        while (textBegin != lineEnd && (*textBegin == '\t' || *textBegin == ' '))
            ++textBegin;
        const auto indent = static_cast<std::size_t>(textBegin - p);
        const std::string_view text(textBegin, static_cast<std::size_t>(lineEnd - textBegin));

        if (previous == nullptr) {
            previous = tree.AppendChildItem(nullptr, text);
            level = 0;
        } else if (indent == level + 1) {
            previous = tree.AppendChildItem(previous, text);
            level = indent;
        } else if (indent <= level) {
            // Climb to the ancestor at the new level (the previous item itself
            // when the level stays) and append after its subtree.
            Item anchor = previous;
            for (std::size_t up = level - indent; up > 0; --up)
                anchor = tree.ParentItem(anchor);
            previous = tree.AppendChildItem(tree.ParentItem(anchor), text);
            level = indent;
        } else {
            throw ETreeViewError(
                FormatText("Invalid level (%d) for item \"%s\"", static_cast<long long>(indent), text));
        }

        if (nul || lineEnd == end)
            break;
        // CR LF is one line end; LF CR is two, so a CR after an LF is left
        // to end the empty line that follows.
        p = lineEnd + (*lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n' ? 2 : 1);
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

} // namespace qv
