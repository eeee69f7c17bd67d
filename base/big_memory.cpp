/*
 * Hands out big blocks from the heap or, on Linux, from anonymous mappings that are aligned to
 * kBigMemorySize and advised for huge pages, and keeps a tally of mapped bytes. FreeBig must get
 * the size AllocateBig was given, because it redoes the same threshold test and rounding to find
 * what was mapped.
 */
#include "base/big_memory.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__linux__)
#  include <sys/mman.h>
#endif

namespace qv {

namespace {
std::atomic<std::size_t> gMapped{0};
std::atomic<void (*)(long long)> gCounter{nullptr};

[[maybe_unused]] void Mapped(long long delta) noexcept
{
    // A negative delta converts to a huge unsigned value, and unsigned wraparound turns the add
    // into a subtraction.
    gMapped.fetch_add(static_cast<std::size_t>(delta), std::memory_order_relaxed);
    if (auto* counter = gCounter.load(std::memory_order_relaxed))
        counter(delta);
}
} // namespace

std::size_t MappedBigMemory() noexcept
{
    return gMapped.load(std::memory_order_relaxed);
}

void SetBigMemoryCounter(void (*counter)(long long delta)) noexcept
{
    gCounter.store(counter, std::memory_order_relaxed);
}

#if defined(__linux__)

namespace {

std::size_t RoundUp(std::size_t size)
{
    // Rounds up to whole multiples of kBigMemorySize (2 MiB): 3 MiB becomes 4 MiB, and exactly 2
    // MiB stays 2 MiB.
    return (size + kBigMemorySize - 1) / kBigMemorySize * kBigMemorySize;
}

} // namespace

void* AllocateBig(std::size_t size)
{
    if (size < kBigMemorySize)
        return ::operator new(size);
    const std::size_t length = RoundUp(size);
    // Map one huge page more than needed and trim both ends, so the memory
    // starts on a huge page boundary, where the system can use huge pages.
    const std::size_t mapped = length + kBigMemorySize;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kBigMemorySize - 1) & ~(std::uintptr_t{kBigMemorySize} - 1);
    // head is less than one huge page, and tail is the rest of the spare page. A start 4 KiB past
    // a boundary gives a head of 2 MiB - 4 KiB and a tail of 4 KiB; an already aligned start gives
    // a head of 0 and a tail of 2 MiB.
    if (const std::size_t head = aligned - start; head != 0)
        ::munmap(raw, head);
    if (const std::size_t tail = mapped - (aligned - start) - length; tail != 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* memory = reinterpret_cast<void*>(aligned);
    // Only advice: refused (no huge pages here), the memory works the same.
    (void)::madvise(memory, length, MADV_HUGEPAGE);
    Mapped(static_cast<long long>(length));
    return memory;
}

void FreeBig(void* memory, std::size_t size) noexcept
{
    if (memory == nullptr)
        return;
    if (size < kBigMemorySize)
        ::operator delete(memory);
    else {
        ::munmap(memory, RoundUp(size));
        Mapped(-static_cast<long long>(RoundUp(size)));
    }
}

#else

void* AllocateBig(std::size_t size)
{
    return ::operator new(size);
}

void FreeBig(void* memory, std::size_t) noexcept
{
    ::operator delete(memory);
}

#endif

} // namespace qv
