// Loading and saving the project file of a million-item menu, each beside the
// plain file work on the same bytes in the same run: load beside reading the
// file whole, save beside writing its bytes through the same atomic writer.

#include "base/file_io.h"
#include "bench_support.h"
#include "project/project_file.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::size_t kItems = 1'000'000;

struct Project {
    qv::MenuTree tree;
    std::string dir = qv::bench::ScratchDir().string();
    std::string file = dir + "/project.qvp";
    std::string bytes;
    Project()
    {
        qv::bench::BuildSampleMenu(tree, kItems);
        qv::SaveProjectFile(tree, file);
        bytes = qv::ReadWholeFile(file);
    }
    ~Project() { std::filesystem::remove_all(dir); }
};

Project& Shared()
{
    static Project project;
    return project;
}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(Shared().bytes.size()) * state.iterations());
}

void BM_ReadSameBytes(benchmark::State& state)
{
    auto& p = Shared();
    for (auto _ : state) {
        std::string data = qv::ReadWholeFile(p.file);
        benchmark::DoNotOptimize(data.data());
    }
    SetBytes(state);
}

// Into a fresh tree each time; freeing the loaded tree is not timed.
void BM_LoadProject(benchmark::State& state)
{
    auto& p = Shared();
    double bytesPerItem = 0;
    {
        qv::MenuTree tree;
        const auto before = qv::bench::HeapInUse();
        qv::LoadProjectFile(tree, p.file);
        bytesPerItem =
            static_cast<double>(qv::bench::HeapInUse() - before) / static_cast<double>(tree.ItemCount());
    }
    for (auto _ : state) {
        auto tree = std::make_unique<qv::MenuTree>();
        qv::LoadProjectFile(*tree, p.file);
        state.PauseTiming();
        tree.reset();
        // Hand the freed items back to the allocator as a fresh process would
        // have it; otherwise the next read's large allocation pays for
        // merging two million small free chunks.
        ReleaseFreedMemory();
        state.ResumeTiming();
    }
    SetBytes(state);
    state.counters["heap_bytes_per_item"] = bytesPerItem;
}

// Load Project as the window does it: the new tree replaces a loaded one.
void BM_LoadProjectOverLoadedTree(benchmark::State& state)
{
    auto& p = Shared();
    qv::MenuTree tree;
    qv::LoadProjectFile(tree, p.file);
    for (auto _ : state)
        qv::LoadProjectFile(tree, p.file);
    SetBytes(state);
}

void BM_WriteSameBytes(benchmark::State& state)
{
    auto& p = Shared();
    for (auto _ : state) {
        qv::AtomicFileWriter out(p.dir + "/written.qvp");
        out.Write(p.bytes);
        out.Commit();
    }
    SetBytes(state);
}

void BM_SaveProject(benchmark::State& state)
{
    auto& p = Shared();
    for (auto _ : state)
        qv::SaveProjectFile(p.tree, p.dir + "/saved.qvp");
    SetBytes(state);
}

} // namespace

BENCHMARK(BM_ReadSameBytes)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_LoadProjectOverLoadedTree)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK_MAIN();
