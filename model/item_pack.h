#pragma once
// A detached copy of a run of sibling items with their subtrees, exact to the
// byte: what an undo puts back, and what the clipboard carries between
// windows. The items are kept in pre-order as (level, text) records in one
// string, so a copy costs one allocation however many items it holds, and
// nothing about it recurses over the depth of the copied items.

#include "model/menu_tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class ItemPack {
public:
    ItemPack() = default;

    // Copies `count` siblings starting at first, each with its subtree.
    // Nothing when the copy would hold more than maxBytes; the walk stops
    // there, so a copy too large to keep costs little.
    static std::optional<ItemPack> Of(const MenuTree& tree, Item first, std::size_t count,
                                      std::size_t maxBytes = SIZE_MAX);
    // Every item of the tree.
    static std::optional<ItemPack> OfTree(const MenuTree& tree, std::size_t maxBytes = SIZE_MAX);
    // Takes bytes from Bytes(); nothing when they are not a well-formed pack.
    static std::optional<ItemPack> FromBytes(std::string bytes);

    const std::string& Bytes() const noexcept { return bytes_; }
    // How many items the pack holds at its top level, and at all levels.
    std::size_t TopLevelCount() const noexcept { return topLevel_; }
    std::size_t ItemCount() const noexcept { return items_; }
    bool Empty() const noexcept { return items_ == 0; }

    // The records in pre-order: level 0 for the pack's top level.
    class Reader {
    public:
        explicit Reader(const ItemPack& pack) : p_(pack.bytes_.data()), end_(p_ + pack.bytes_.size()) {}
        bool Next(std::size_t& level, std::string_view& text) noexcept;

    private:
        const char* p_;
        const char* end_;
    };

private:
    friend class ItemPackWriter;
    std::string bytes_;
    std::size_t topLevel_ = 0;
    std::size_t items_ = 0;
};

// Inserts the pack's items at row `row` of parent (nullptr: the top level),
// in their order, with their subtrees; all new items are collapsed. Returns
// the first new item (nullptr for an empty pack). When the tree refuses an
// item, the items inserted so far are removed again before the error goes on.
Item InsertItemPack(MenuTree& tree, Item parent, std::size_t row, const ItemPack& pack);

} // namespace qv
