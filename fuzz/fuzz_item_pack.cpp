// Fuzzes the clipboard's item format, which any program can put on the
// clipboard, then undo and redo of pasting it.
//
// Invariants checked (a violation aborts, so the fuzzer records the input):
// - bytes are either refused or give a pack whose counts match its records;
// - an accepted pack pastes into a tree between two items, and the tree's
//   copy of the pasted run packs to the same records (one canonical form:
//   packing what was pasted again gives the same bytes);
// - undo removes exactly the pasted items, redo brings back the same bytes;
// - the pack's project text reads back as the same tree unless a text holds
//   what project text cannot carry (a line end, a NUL, a leading blank).

#include "base/exceptions.h"
#include "model/edit_history.h"
#include "model/item_pack.h"
#include "model/menu_tree.h"
#include "project/project_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace qv;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_item_pack: %s\n", what);
    std::abort();
}

bool ProjectTextCarries(const ItemPack& pack)
{
    ItemPack::Reader reader(pack);
    std::size_t level = 0;
    std::string_view text;
    while (reader.Next(level, text)) {
        if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            return false;
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ItemPack> pack =
        ItemPack::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!pack)
        return 0;
    std::size_t records = 0, top = 0, level = 0;
    std::string_view text;
    for (ItemPack::Reader reader(*pack); reader.Next(level, text);) {
        ++records;
        top += level == 0 ? 1 : 0;
    }
    if (records != pack->ItemCount() || top != pack->TopLevelCount())
        Fail("counts differ from the records");

    MenuTree tree;
    tree.AppendChildItem(nullptr, "before");
    tree.AppendChildItem(nullptr, "after");
    EditHistory history(tree);
    const Item first = history.InsertItems(nullptr, 1, *pack);
    if (tree.ItemCount() != 2 + pack->ItemCount() || (first == nullptr) != pack->Empty())
        Fail("paste lost or added items");
    if (pack->Empty())
        return 0;
    const std::optional<ItemPack> pasted = ItemPack::Of(tree, first, pack->TopLevelCount());
    const std::optional<ItemPack> again = ItemPack::FromBytes(pasted->Bytes());
    if (!again || again->Bytes() != pasted->Bytes() || again->ItemCount() != pack->ItemCount())
        Fail("pasted items pack differently");
    const std::string whole = ItemPack::OfTree(tree)->Bytes();

    if (!history.Undo() || tree.ItemCount() != 2 || tree.ItemText(tree.FirstTopLevelItem()) != "before")
        Fail("undo did not remove exactly the pasted items");
    if (!history.Redo() || ItemPack::OfTree(tree)->Bytes() != whole)
        Fail("redo did not bring back the same items");

    if (ProjectTextCarries(*pack)) {
        try {
            const ItemPack read = ItemPackOfProjectText(ProjectTextOf(*pack));
            if (read.Bytes() != pasted->Bytes())
                Fail("project text read back differently");
        } catch (const Exception&) {
            Fail("project text of a pack broke the level rule");
        }
    }
    return 0;
}
