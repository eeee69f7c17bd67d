#include "generate/parameter_file.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Indentation of 2 * nesting + 1 spaces, written in slices of a fixed run.
void WriteIndent(ByteSink& out, std::int64_t nesting)
{
    static const std::string spaces(1024, ' ');
    auto count = static_cast<std::uint64_t>(2 * nesting + 1);
    while (count > 0) {
        const auto n = std::min<std::uint64_t>(count, spaces.size());
        out.Write(std::string_view(spaces.data(), n));
        count -= n;
    }
}

} // namespace

void WriteMenuItems(const MenuTree& tree, Item first, std::int32_t nesting, ByteSink& out)
{
    // Pre-order walk over the chain and everything below it. Each submenu's
    // closing line is written when the walk climbs back out of it; the
    // nesting number is held as 64 bits so that no depth can overflow it.
    Item item = first;
    std::int64_t k = nesting;
    std::size_t openSubmenus = 0;
    while (item != nullptr) {
        const std::string_view text = tree.ItemText(item);
        WriteIndent(out, k);
        if (IsSeparatorText(text)) {
            out.Write("{HR}");
            out.Write(kLineEnd);
        } else if (tree.HasChildItems(item)) {
            const auto star = text.find('*');
            out.Write("{");
            out.Write(star == std::string::npos ? std::string_view()
                                                : std::string_view(text).substr(0, star + 1));
            ++openSubmenus;
            ++k;
            item = tree.FirstChildItem(item);
            continue;
        } else {
            out.Write("{");
            out.Write(text);
            out.Write("}");
            out.Write(kLineEnd);
        }
        // Move on to the next sibling, closing every submenu we climb out of.
        Item next = tree.NextSiblingItem(item);
        while (next == nullptr && openSubmenus > 0) {
            item = tree.ParentItem(item);
            --openSubmenus;
            --k;
            WriteIndent(out, k);
            out.Write("}");
            out.Write(kLineEnd);
            next = tree.NextSiblingItem(item);
        }
        item = next;
    }
}

void WriteParameterData(const MenuTree& tree, ByteSink& out)
{
    out.Write(kParamOpeningLine);
    out.Write(kLineEnd);
    if (Item first = tree.FirstTopLevelItem())
        WriteMenuItems(tree, first, 1, out);
    out.Write(kParamClosingLine);
    out.Write(kLineEnd);
}

void GenerateParameterFile(const MenuTree& tree, const std::string& fileName)
{
    AtomicFileWriter file(fileName);
    WriteParameterData(tree, file);
    file.Commit();
}

} // namespace qv
