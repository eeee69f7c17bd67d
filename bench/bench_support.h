#pragma once
// Shared by the benchmarks: sample menus, a scratch folder, a plain file
// copy as the baseline, and heap use as seen by the allocator.

#include "base/big_memory.h"
#include "model/menu_tree.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#  include <malloc.h>
#endif

namespace qv::bench {

// A menu of `count` items, depth at random up to 8, 5 % separators, texts
// like "Item 123*page123.html" with a target on every third item.
inline void BuildSampleMenu(MenuTree& tree, std::size_t count, unsigned seed = 42)
{
    std::mt19937 rng(seed);
    std::vector<Item> path; // path[level] = last item at that level
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t maxLevel = std::min<std::size_t>(path.size(), 7);
        const std::size_t level = std::uniform_int_distribution<std::size_t>(0, maxLevel)(rng);
        path.resize(level);
        std::string text;
        if (rng() % 20 == 0) {
            text = std::string(SeparatorText);
        } else {
            text = "Item " + std::to_string(i) + "*page" + std::to_string(i) + ".html";
            if (i % 3 == 0)
                text += "*main";
        }
        Item parent = level == 0 ? nullptr : path[level - 1];
        path.push_back(tree.AppendChildItem(parent, std::move(text)));
    }
}

inline std::filesystem::path ScratchDir()
{
    auto dir = std::filesystem::temp_directory_path() / ("quorvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The baseline: read a file and write its bytes to another, 64 KiB at a
// time, flushed to disk like our saves are.
inline std::size_t CopyFile(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(64 * 1024);
    std::size_t total = 0;
    for (;;) {
        const auto n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n)
            break;
        total += static_cast<std::size_t>(n);
    }
    ::fsync(out);
    ::close(in);
    ::close(out);
    return total;
}

inline std::size_t HeapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // Large blocks come straight from mmap and are counted apart (hblkhd);
    // the tree's big blocks are mapped without malloc and counted apart too.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd + qv::MappedBigMemory();
#else
    return qv::MappedBigMemory();
#endif
}

} // namespace qv::bench
