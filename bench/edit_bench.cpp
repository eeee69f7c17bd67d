// What the undo history costs the commands it watches, on a submenu of
// 1,000,000 items, each beside the same tree work without a history in the
// same run: pasting it (the history keeps one copy of the pasted items) and
// deleting it (the history copies the whole subtree before it goes).
//
// Building the tree for each iteration is not timed. The history's copy is
// fresh memory on every iteration (first touch: 5-7 ms per MiB on the shared
// machine, about 40 MiB here), and so is the baseline's.

#include "bench_support.h"
#include "model/edit_history.h"
#include "model/item_pack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

constexpr std::size_t kItems = 1'000'000;

const qv::ItemPack& Submenu()
{
    // One top-level item holding the whole sample menu.
    static const qv::ItemPack pack = [] {
        qv::MenuTree tree;
        qv::MenuTree sample;
        qv::bench::BuildSampleMenu(sample, kItems - 1);
        const qv::Item top = tree.AppendChildItem(nullptr, "Submenu*sub.html");
        qv::InsertItemPack(tree, top, 0, *qv::ItemPack::OfTree(sample));
        return *qv::ItemPack::Of(tree, top, 1);
    }();
    return pack;
}

void Paste(benchmark::State& state, bool withHistory)
{
    const qv::ItemPack& pack = Submenu();
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<qv::MenuTree>();
        tree->AppendChildItem(nullptr, "A*a.html");
        std::optional<qv::EditHistory> history;
        if (withHistory)
            history.emplace(*tree);
        state.ResumeTiming();
        if (history)
            history->InsertItems(nullptr, 0, pack);
        else
            qv::InsertItemPack(*tree, nullptr, 0, pack);
        state.PauseTiming();
        history.reset();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(pack.ItemCount());
}

void Delete(benchmark::State& state, bool withHistory)
{
    const qv::ItemPack& pack = Submenu();
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<qv::MenuTree>();
        tree->AppendChildItem(nullptr, "A*a.html");
        qv::InsertItemPack(*tree, nullptr, 0, pack);
        std::optional<qv::EditHistory> history;
        if (withHistory)
            history.emplace(*tree);
        state.ResumeTiming();
        tree->DeleteItem(tree->FirstTopLevelItem());
        state.PauseTiming();
        if (history && !history->CanUndo())
            state.SkipWithError("the deletion was not recorded");
        history.reset();
        tree.reset();
        state.ResumeTiming();
    }
}

void BM_PasteSubmenu(benchmark::State& state)
{
    Paste(state, true);
}
void BM_PasteSubmenuNoHistory(benchmark::State& state)
{
    Paste(state, false);
}
void BM_DeleteSubmenu(benchmark::State& state)
{
    Delete(state, true);
}
void BM_DeleteSubmenuNoHistory(benchmark::State& state)
{
    Delete(state, false);
}

} // namespace

BENCHMARK(BM_PasteSubmenuNoHistory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PasteSubmenu)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeleteSubmenuNoHistory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeleteSubmenu)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
