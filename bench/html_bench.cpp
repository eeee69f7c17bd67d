// Writing the HTML menu of a million-item menu, beside copying a file of the
// same bytes and beside writing the parameter file of the same tree, all in
// the same run.

#include "bench_support.h"
#include "generate/html_menu.h"
#include "generate/parameter_file.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kItems = 1'000'000;

// Builds the sample tree once and writes both of its outputs. menu.html is the copy's source, and
// both files give the byte counts for the throughput figures. The timed runs write to other names,
// so these files stay as they were.
struct Menu {
    qv::MenuTree tree;
    std::string dir = qv::bench::ScratchDir().string();
    std::string html = dir + "/menu.html";
    std::string param = dir + "/menu.txt";
    Menu()
    {
        qv::bench::BuildSampleMenu(tree, kItems);
        qv::GenerateHtmlFile(tree, html); // the copy's source
        qv::GenerateParameterFile(tree, param);
    }
    ~Menu() { std::filesystem::remove_all(dir); }
};

Menu& Shared()
{
    // Constructed on the first call, outside any timing loop.
    static Menu menu;
    return menu;
}

void BM_CopySameBytes(benchmark::State& state)
{
    auto& m = Shared();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = qv::bench::CopyFile(m.html, m.dir + "/copy.html");
    // bytes holds the size of the last copy. Every copy has the same source, so multiplying by the
    // iteration count gives the total.
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_HtmlMillionItems(benchmark::State& state)
{
    auto& m = Shared();
    for (auto _ : state)
        qv::GenerateHtmlFile(m.tree, m.dir + "/out.html");
    // The size comes from the setup's file, which was written from the same tree.
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(m.html)) * state.iterations());
}

void BM_ParamMillionItems(benchmark::State& state)
{
    auto& m = Shared();
    for (auto _ : state)
        qv::GenerateParameterFile(m.tree, m.dir + "/out.txt");
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(m.param)) * state.iterations());
}

// Hostile texts: every byte escaped or decoded from Windows-1252.
void BM_HtmlEscapeHeavy(benchmark::State& state)
{
    qv::MenuTree tree;
    // There are 100,000 top-level items, all with one text full of markup characters and a 0xE9
    // byte. This makes escaping the cost, not the size of the tree.
    for (int i = 0; i < 100'000; ++i)
        tree.AppendChildItem(nullptr, "<b>\"Caf\xE9\" & 'more'</b>*page.html?a=1&b=<2>*\"main\"");
    const auto dir = qv::bench::ScratchDir().string();
    for (auto _ : state)
        qv::GenerateHtmlFile(tree, dir + "/hostile.html");
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(dir + "/hostile.html")) *
                            state.iterations());
}

} // namespace

// MinTime(1.0) repeats each of these for at least a second. The escape-heavy case keeps the
// library's default.
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HtmlMillionItems)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParamMillionItems)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HtmlEscapeHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
