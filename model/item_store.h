#pragma once
// Memory for the items of one MenuTree. Items and their texts are carved out
// of large blocks, so loading a menu of a million items costs a few hundred
// block allocations instead of two heap allocations per item.
//
// Item slots are reused when items are deleted, and a child list's room that
// was outgrown serves the next list that grows to its size. The bytes of a
// short text that was deleted or replaced by a longer one are not reused:
// they come back when the tree next becomes empty (ClearItems, loading a
// project). Large blocks come from AllocateBig, so a big load touches few
// fresh pages where the system offers huge pages. Long texts have heap memory of their own
// and are freed with their item. Emptying a tree without long texts gives
// its blocks back without visiting a single item.

#include "model/menu_tree.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace qv {

class ItemStore {
public:
    ItemStore() = default;
    ~ItemStore();
    ItemStore(const ItemStore&) = delete;
    ItemStore& operator=(const ItemStore&) = delete;

    // Throws std::bad_alloc; nothing is kept then.
    MenuItem* Create(std::string_view text);
    void Destroy(MenuItem* item) noexcept;
    // Frees what the item owns but keeps no slot: for when Release follows.
    void Dispose(MenuItem* item) noexcept;
    // Throws std::bad_alloc; the old text stays then.
    void SetText(MenuItem* item, std::string_view text);
    // Doubles the room of a child list (at least 4). The old room waits for
    // the next list that grows to its size. Throws std::bad_alloc; the list
    // stays then.
    void GrowChildren(ChildList& children);
    // How many items have a text of their own heap memory.
    std::size_t LongTextCount() const noexcept { return longTexts_; }
    // Gives every block back. Only when no item of this store is alive.
    void Release() noexcept;

private:
    static constexpr std::size_t kLongText = 1024;

    void* Allocate(std::size_t size, std::size_t alignment);
    char* TextSpace(std::size_t size, std::size_t& capacity);
    void FreeText(MenuItem* item) noexcept;

    struct Block {
        std::byte* memory;
        std::size_t size;
    };
    // Outgrown child-list rooms by capacity: 4 << i, chained through their
    // first pointer.
    static constexpr int kRoomClasses = 31;
    MenuItem** freeRooms_[kRoomClasses] = {};

    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t blockSize_ = 16 * 1024;
    MenuItem* freeItems_ = nullptr; // chained through parent_
    std::size_t longTexts_ = 0;
};

} // namespace qv
