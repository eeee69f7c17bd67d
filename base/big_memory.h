#pragma once
// Large pieces of memory (a whole project file, the tree's item blocks) that
// the system may back with huge pages. The first touch of a fresh page is
// what a big load mostly waits for; a huge page is touched once for 512
// ordinary ones. Where huge pages are not offered, or refused, this is plain
// memory all the same.

#include <cstddef>

namespace qv {

// Memory of at least size bytes, uninitialised. Throws std::bad_alloc.
void* AllocateBig(std::size_t size);
// size as it was asked for.
void FreeBig(void* memory, std::size_t size) noexcept;

// Bytes of AllocateBig's own mappings now in use. They come straight from
// the system, so malloc's statistics do not see them; whoever measures the
// heap adds these.
std::size_t MappedBigMemory() noexcept;
// For a measurement that counts the heap as it changes: called with the size
// of each mapping made (positive) and given back (negative). nullptr: none.
void SetBigMemoryCounter(void (*counter)(long long delta)) noexcept;

// Below this size AllocateBig hands out ordinary heap memory.
inline constexpr std::size_t kBigMemorySize = std::size_t{2} * 1024 * 1024;

} // namespace qv
