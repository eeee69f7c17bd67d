// Generating the parameter file of a million-item menu, beside copying a file
// of the same bytes in the same run.

#include "bench_support.h"
#include "generate/parameter_file.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::size_t kItems = 1'000'000;

struct Menu {
    qv::MenuTree tree;
    std::size_t bytesPerItem = 0;
    std::string dir = qv::bench::ScratchDir().string();
    std::string generated = dir + "/generated.txt";
    Menu()
    {
        const auto before = qv::bench::HeapInUse();
        qv::bench::BuildSampleMenu(tree, kItems);
        bytesPerItem = (qv::bench::HeapInUse() - before) / kItems;
        qv::GenerateParameterFile(tree, generated); // the copy's source
    }
    ~Menu() { std::filesystem::remove_all(dir); }
};

Menu& Shared()
{
    static Menu menu;
    return menu;
}

void BM_CopySameBytes(benchmark::State& state)
{
    auto& m = Shared();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = qv::bench::CopyFile(m.generated, m.dir + "/copy.txt");
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_GenerateMillionItems(benchmark::State& state)
{
    auto& m = Shared();
    for (auto _ : state)
        qv::GenerateParameterFile(m.tree, m.dir + "/out.txt");
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(m.generated)) *
                            state.iterations());
    state.counters["heap_bytes_per_item"] = static_cast<double>(m.bytesPerItem);
}

// A deep chain: the output grows with the square of the depth (indentation),
// so 5,000 levels already make about 50 MB.
void BM_GenerateDeepChain(benchmark::State& state)
{
    qv::MenuTree tree;
    qv::Item last = nullptr;
    for (int i = 0; i < state.range(0); ++i)
        last = tree.AppendChildItem(last, "Level*level.html");
    const auto dir = qv::bench::ScratchDir().string();
    for (auto _ : state)
        qv::GenerateParameterFile(tree, dir + "/deep.txt");
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(dir + "/deep.txt")) *
                            state.iterations());
}

} // namespace

BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GenerateMillionItems)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GenerateDeepChain)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
