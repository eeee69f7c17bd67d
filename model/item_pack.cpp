/*
 * Encodes a run of sibling subtrees as pre-order records, each a variable-length level, a
 * variable-length text size and the text bytes, and rebuilds tree items from them. Of walks the
 * tree iteratively and feeds each item to ItemPackWriter, which counts items and top-level items
 * and stops at the byte limit. Reader decodes one record per Next call, and FromBytes checks that
 * outside bytes form a valid record sequence. InsertItemPack recreates the items, keeping the last
 * item of each level as the parent for deeper records.
 */
#include "model/item_pack.h"

#include <vector>

namespace qv {

namespace {

void PutNumber(std::string& out, std::size_t n)
{
    // Seven bits a byte, low bits first: levels and short texts take one byte.
    while (n >= 0x80) {
        // Example: 300 is written as 0xAC (0x80 | 44), then 300 >> 7 = 2 as the final byte 0x02.
        out.push_back(static_cast<char>(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
}

bool GetNumber(const char*& p, const char* end, std::size_t& n) noexcept
{
    n = 0;
    // At most ten bytes are read. False when the input ends, or ten bytes pass, without a byte
    // whose high bit is clear.
    for (unsigned shift = 0; p != end && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

} // namespace

class ItemPackWriter {
public:
    explicit ItemPackWriter(std::size_t maxBytes) : maxBytes_(maxBytes) {}
    bool Add(std::size_t level, std::string_view text)
    {
        PutNumber(pack_.bytes_, level);
        PutNumber(pack_.bytes_, text.size());
        // Comparing against maxBytes minus the text size keeps the sum from overflowing. On false,
        // Of returns nothing, so the partly written record is never used.
        if (text.size() > maxBytes_ || pack_.bytes_.size() > maxBytes_ - text.size())
            return false;
        pack_.bytes_.append(text);
        ++pack_.items_;
        if (level == 0)
            ++pack_.topLevel_;
        return true;
    }
    ItemPack Take() { return std::move(pack_); }

private:
    std::size_t maxBytes_;
    ItemPack pack_;
};

bool ItemPack::Reader::Next(std::size_t& level, std::string_view& text) noexcept
{
    std::size_t size = 0;
    // A cut-off number, or a size running past the end, ends reading as if the pack were over.
    if (p_ == end_ || !GetNumber(p_, end_, level) || !GetNumber(p_, end_, size) ||
        size > static_cast<std::size_t>(end_ - p_))
        return false;
    text = std::string_view(p_, size);
    p_ += size;
    return true;
}

std::optional<ItemPack> ItemPack::Of(const MenuTree& tree, Item first, std::size_t count,
                                     std::size_t maxBytes)
{
    ItemPackWriter writer(maxBytes);
    // Pre-order through the parent links; level says how far below the
    // copied run the walk is, so it knows where to stop climbing.
    Item item = count != 0 ? first : nullptr;
    std::size_t level = 0;
    // Example: with A holding B and C, and D after it, Of(A, 1) writes (0,A), (1,B), (1,C), climbs
    // back to A, and count reaching 0 stops before D.
    while (item != nullptr) {
        if (!writer.Add(level, tree.ItemText(item)))
            return std::nullopt;
        if (tree.HasChildItems(item)) {
            item = tree.FirstChildItem(item);
            ++level;
            continue;
        }
        for (;;) {
            if (level == 0) {
                // At level 0 the walk is on the copied run itself, and it stops after count
                // siblings.
                item = --count != 0 ? tree.NextSiblingItem(item) : nullptr;
                break;
            }
            if (Item next = tree.NextSiblingItem(item)) {
                item = next;
                break;
            }
            // The subtree is finished; the parent's next sibling is tried in the next round.
            item = tree.ParentItem(item);
            --level;
        }
    }
    return writer.Take();
}

std::optional<ItemPack> ItemPack::OfTree(const MenuTree& tree, std::size_t maxBytes)
{
    // The top-level child count makes the run every top-level item.
    return Of(tree, tree.FirstTopLevelItem(), tree.ChildCount(nullptr), maxBytes);
}

std::optional<ItemPack> ItemPack::FromBytes(std::string bytes)
{
    ItemPack pack;
    pack.bytes_ = std::move(bytes);
    Reader reader(pack);
    std::size_t level = 0, previous = 0;
    std::string_view text;
    const char* const end = pack.bytes_.data() + pack.bytes_.size();
    while (reader.Next(level, text)) {
        // The first record opens the top level; none goes down more than one.
        if (level > (pack.items_ == 0 ? 0 : previous + 1))
            return std::nullopt;
        previous = level;
        ++pack.items_;
        if (level == 0)
            ++pack.topLevel_;
        // The last record must end exactly at the end of the bytes. Trailing or cut-off bytes make
        // Next fail first, and the pack is refused.
        if (text.data() + text.size() == end)
            return pack;
    }
    // No bytes at all are a valid empty pack.
    if (pack.bytes_.empty())
        return pack;
    return std::nullopt;
}

Item InsertItemPack(MenuTree& tree, Item parent, std::size_t row, const ItemPack& pack)
{
    std::vector<Item> open; // open[k]: the item last inserted at level k
    Item first = nullptr;
    std::size_t inserted = 0;
    try {
        ItemPack::Reader reader(pack);
        std::size_t level = 0;
        std::string_view text;
        while (reader.Next(level, text)) {
            Item item = nullptr;
            if (level == 0) {
                // Top-level items go before whatever now sits at row + inserted, so the run keeps
                // its order; past the last child they are appended.
                const Item before = tree.ChildAt(parent, row + inserted);
                item = before != nullptr ? tree.InsertItemBefore(before, text)
                                         : tree.AppendChildItem(parent, text);
                ++inserted;
                if (first == nullptr)
                    first = item;
            } else {
                // Of never writes a record more than one level below the previous one, and
                // FromBytes refuses packs that do, so open[level - 1] is set.
                item = tree.AppendChildItem(open[level - 1], text);
            }
            // Truncating drops entries of closed deeper subtrees.
            open.resize(level + 1);
            open[level] = item;
        }
    } catch (...) {
        // All or nothing: the user never gets a part of what was asked for.
        for (; inserted > 0; --inserted)
            tree.DeleteItem(tree.ChildAt(parent, row));
        throw;
    }
    return first;
}

} // namespace qv
