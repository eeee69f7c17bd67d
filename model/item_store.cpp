/*
 * Bump-allocates item slots, short texts and child-list arrays from a growing chain of big blocks,
 * with free lists for reuse. Allocate hands out aligned bytes from the current block. When a
 * request does not fit, it opens a new block and doubles the block size up to a cap. Create,
 * SetText and GrowChildren take their memory from Allocate, while texts of kLongText bytes or more
 * go to the heap. Destroyed slots and outgrown child arrays feed free lists that Create and
 * GrowChildren try first, and Release frees all blocks at once.
 */
#include "model/item_store.h"

#include "base/big_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace qv {

namespace {
constexpr std::size_t kFirstBlockSize = 16 * 1024;
// A few huge pages: big enough that a million items need few blocks.
constexpr std::size_t kMaxBlockSize = 8 * 1024 * 1024;

// The class of a power-of-two capacity of at least 4: 4 is 0, 8 is 1, ...
int RoomClass(std::size_t capacity)
{
    // Example: capacity 16 is 4 << 2, class 2; a capacity between powers of two gets the class of
    // the next one above.
    int c = 0;
    while ((std::size_t{4} << c) < capacity)
        ++c;
    return c;
}
} // namespace

ItemStore::~ItemStore()
{
    Release();
}

void ItemStore::Release() noexcept
{
    for (const Block& block : blocks_)
        FreeBig(block.memory, block.size);
    blocks_.clear();
    for (auto& room : freeRooms_)
        room = nullptr;
    next_ = nullptr;
    left_ = 0;
    blockSize_ = kFirstBlockSize;
    freeItems_ = nullptr;
}

void* ItemStore::Allocate(std::size_t size, std::size_t alignment)
{
    // alignment is a power of two: round the next free byte up with a mask.
    const auto misalign = [alignment](const std::byte* p) {
        // Example: an address ending in 5 with alignment 8 gives -5 & 7 = 3 bytes of padding.
        return static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(p) & (alignment - 1));
    };
    std::size_t pad = misalign(next_);
    // next_ is null before the first block and after Release. When a request does not fit, the
    // rest of the current block is left unused.
    if (next_ == nullptr || pad + size > left_) {
        // Blocks grow with the tree, so a small menu stays small and a large
        // one needs few blocks.
        const std::size_t blockSize = std::max(blockSize_, size + alignment);
        // With room reserved first, push_back cannot throw after AllocateBig succeeded.
        blocks_.reserve(blocks_.size() + 1);
        auto* block = static_cast<std::byte*>(AllocateBig(blockSize));
        blocks_.push_back({block, blockSize});
        next_ = block;
        left_ = blockSize;
        // Block sizes run 16 KiB, 32 KiB, and so on up to 8 MiB.
        blockSize_ = std::min(blockSize_ * 2, kMaxBlockSize);
        pad = misalign(next_);
    }
    std::byte* p = next_ + pad;
    next_ = p + size;
    left_ -= pad + size;
    return p;
}

char* ItemStore::TextSpace(std::size_t size, std::size_t& capacity)
{
    if (size == 0) {
        capacity = 0;
        return nullptr;
    }
    capacity = size;
    // A capacity of kLongText or more is what later marks the text as heap memory.
    if (size >= kLongText) {
        char* text = new char[size];
        ++longTexts_;
        return text;
    }
    return static_cast<char*>(Allocate(size, 1));
}

void ItemStore::FreeText(MenuItem* item) noexcept
{
    // Capacity, not size, tells where the text lives, since SetText can shorten a long text in
    // place.
    if (item->textCapacity_ >= kLongText) {
        delete[] item->text_;
        --longTexts_;
    }
    item->text_ = nullptr;
    item->textSize_ = item->textCapacity_ = 0;
}

MenuItem* ItemStore::Create(std::string_view text)
{
    std::size_t capacity = 0;
    char* space = TextSpace(text.size(), capacity);
    void* slot = nullptr;
    // A freed slot is reused first; its parent_ holds the next free slot.
    if (freeItems_ != nullptr) {
        slot = freeItems_;
        freeItems_ = freeItems_->parent_;
    } else {
        try {
            slot = Allocate(sizeof(MenuItem), alignof(MenuItem));
        } catch (...) {
            // The text space is taken before the slot, so a failed slot allocation must give back
            // long-text memory; short-text bytes simply stay unused.
            if (capacity >= kLongText) {
                delete[] space;
                --longTexts_;
            }
            throw;
        }
    }
    auto* item = new (slot) MenuItem();
    if (!text.empty())
        std::memcpy(space, text.data(), text.size());
    item->text_ = space;
    item->textSize_ = text.size();
    item->textCapacity_ = capacity;
    return item;
}

void ItemStore::GrowChildren(ChildList& children)
{
    // Example: an empty list gets 4 entries, then 8, then 16.
    const std::size_t capacity = std::max<std::size_t>(4, std::size_t{children.capacity_} * 2);
    if (capacity > UINT32_MAX)
        throw std::bad_alloc();
    const int roomClass = RoomClass(capacity);
    MenuItem** data = nullptr;
    // Classes beyond the table are always allocated fresh.
    if (roomClass < kRoomClasses && freeRooms_[roomClass] != nullptr) {
        data = freeRooms_[roomClass];
        freeRooms_[roomClass] = reinterpret_cast<MenuItem**>(data[0]);
    } else {
        data = static_cast<MenuItem**>(Allocate(capacity * sizeof(MenuItem*), alignof(MenuItem*)));
    }
    if (children.size_ != 0)
        std::memcpy(data, children.data_, children.size_ * sizeof(MenuItem*));
    if (children.capacity_ != 0) {
        // Every room was made with a power-of-two capacity of at least 4.
        const int oldClass = RoomClass(children.capacity_);
        // The outgrown room's first entry links it into its class's free chain; its pointers were
        // already copied.
        children.data_[0] = reinterpret_cast<MenuItem*>(freeRooms_[oldClass]);
        freeRooms_[oldClass] = children.data_;
    }
    children.data_ = data;
    children.capacity_ = static_cast<std::uint32_t>(capacity);
}

void ItemStore::Destroy(MenuItem* item) noexcept
{
    FreeText(item);
    item->~MenuItem();
    // The slot's first bytes now chain the free slots.
    auto* slot = new (item) MenuItem();
    slot->parent_ = freeItems_;
    freeItems_ = slot;
}

void ItemStore::Dispose(MenuItem* item) noexcept
{
    FreeText(item);
    // No slot goes on the free list, since Release drops the whole block.
    item->~MenuItem();
}

void ItemStore::SetText(MenuItem* item, std::string_view text)
{
    // A text that fits stays in its current space, short or long, and the capacity is kept.
    if (text.size() <= item->textCapacity_) {
        // memmove: the new text may be a part of the old one.
        if (!text.empty())
            std::memmove(item->text_, text.data(), text.size());
        item->textSize_ = text.size();
        return;
    }
    std::size_t capacity = 0;
    // New space is taken before the old text is freed, so on bad_alloc the item keeps its old
    // text.
    char* space = TextSpace(text.size(), capacity);
    std::memcpy(space, text.data(), text.size());
    FreeText(item);
    item->text_ = space;
    item->textSize_ = text.size();
    item->textCapacity_ = capacity;
}

} // namespace qv
